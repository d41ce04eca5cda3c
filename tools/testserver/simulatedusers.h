#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdint>

namespace testserver {

class ChatWorld;
struct ChatMember;

// Members of the chat world without a socket, who join, talk, emote and leave: on a
// timer with seeded randomness for a living channel, or one action at a time when a
// test says so. They are not held to the flood rule.
class SimulatedUsers : public QObject {
    Q_OBJECT
public:
    // `count` users who frequent `channel`; the same seed gives the same names and the
    // same course of events.
    SimulatedUsers(ChatWorld& world, const QByteArray& channel, int count, std::uint32_t seed,
                   QObject* parent = nullptr);
    // Users with exactly these names, all on `product`: the bots of a flood, say, whose
    // names a scenario refers to.
    SimulatedUsers(ChatWorld& world, const QByteArray& channel, const QList<QByteArray>& names,
                   const QByteArray& product, QObject* parent = nullptr);
    ~SimulatedUsers() override;

    int count() const { return int(m_users.size()); }
    QByteArray name(int index) const;
    bool isPresent(int index) const;
    static constexpr qsizetype kKeptMessages = 500;
    // How many of the latest messages each user keeps; hundreds of users in one channel
    // need not keep what they hear.
    void setKeptMessages(qsizetype kept) { m_kept = kept; }
    // The latest messages the user received, as whole Battle.net messages.
    const QList<QByteArray>& received(int index) const { return m_users[index].received; }

    // One action now.
    void join(int index);
    void leave(int index);
    void say(int index, const QByteArray& text);
    void emote(int index, const QByteArray& text);
    // One random action of a random user: an absent one joins, a present one mostly
    // talks, sometimes emotes, now and then leaves.
    void step();

    // Steps on a timer: every `meanGapMs` on average (half to one and a half times it).
    void start(int meanGapMs);
    void stop() { m_timer.stop(); }

private:
    struct User {
        QByteArray name;
        QByteArray product;
        ChatMember* member = nullptr; // in the world while not null
        QList<QByteArray> received;
    };
    void ensureEntered(int index);
    void scheduleNext();

    void startTimer();

    ChatWorld& m_world;
    QByteArray m_channel;
    qsizetype m_kept = kKeptMessages;
    QRandomGenerator m_random;
    QList<User> m_users;
    QTimer m_timer;
    int m_meanGapMs = 0;
};

} // namespace testserver
