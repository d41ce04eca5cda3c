#pragma once

#include "testserver/floodrule.h"
#include "testserver/practiceclan.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace testserver {

// Chat event ids of SID_CHATEVENT (0x0F).
enum class ChatEventId : std::uint32_t {
    ShowUser = 0x01,
    Join = 0x02,
    Leave = 0x03,
    Whisper = 0x04,
    Talk = 0x05,
    Channel = 0x07,
    UserFlags = 0x09,
    WhisperSent = 0x0A,
    Info = 0x12,
    Error = 0x13,
    Emote = 0x17,
};

// User flags as the server sends them.
namespace UserFlag {
constexpr std::uint32_t kAdministrator = 0x01;
constexpr std::uint32_t kOperator = 0x02;
constexpr std::uint32_t kSquelched = 0x20;
} // namespace UserFlag

// Someone in chat: a client on a socket or a simulated user.
struct ChatMember {
    QByteArray name; // unique in the world; compared without regard to case
    QByteArray product;
    QByteArray statstring;
    std::uint32_t flags = 0;
    std::uint32_t ping = 0;
    QByteArray channel;         // the channel's key (lower-cased name); empty before the first join
    QSet<QByteArray> squelched; // lower-cased names this member does not hear
    std::unique_ptr<FloodAccount> flood;
    bool dropped = false;   // disconnected by the flood rule; its lines are ignored
    bool simulated = false; // no client behind it; not held to the flood rule
    // Asked for its friends list: it is sent their updates.
    bool friendsAsked = false;
    // Receives whole Battle.net messages for this member.
    std::function<void(const QByteArray&)> send;
    // Closes the member's connection (called once, when the flood rule cuts it), after
    // SID_FLOODDETECTED when `floodNotice` is set.
    std::function<void(bool floodNotice)> drop;
};

// The chat side of the server: who is in which channel, and what each chat line does.
// Channels are created on the first join and forgotten when the last member leaves;
// their ban lists stay. Text is passed through as the bytes it came as.
class ChatWorld : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>;
    static constexpr const char* kVoid = "The Void";

    explicit ChatWorld(QObject* parent = nullptr);
    ~ChatWorld() override;

    // Milliseconds for the flood rule; a monotonic real clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Applies to members that enter from now on.
    void setFloodRule(FloodRuleKind kind) { m_floodRule = kind; }
    FloodRuleKind floodRule() const { return m_floodRule; }
    // Lines every member receives as server errors (0x13) when entering chat, as the
    // message of the day arrives.
    void setWelcome(const QList<QByteArray>& lines) { m_welcome = lines; }

    // A new member, named `wantedName` or, when that name is taken, wantedName#2, #3...
    // The world owns it until `remove`.
    ChatMember* enter(const QByteArray& wantedName, const QByteArray& product,
                      std::function<void(const QByteArray&)> send,
                      std::function<void(bool floodNotice)> drop,
                      bool simulated = false);
    // Sends the welcome lines.
    void greet(ChatMember* member);
    // The member leaves its channel and the world.
    void remove(ChatMember* member);

    // SID_JOINCHANNEL: leaves the current channel and enters `channel`.
    void join(ChatMember* member, const QByteArray& channel);
    // SID_LEAVECHAT: leaves the current channel without entering another.
    void leaveChannel(ChatMember* member);
    // SID_CHATCOMMAND: talk, or a "/" command; the flood rule is applied first.
    void chatLine(ChatMember* member, const QByteArray& text);

    ChatMember* find(const QByteArray& name) const;
    // Names in the channel in the order they joined ("" for a channel nobody is in).
    QList<QByteArray> members(const QByteArray& channel) const;
    QList<QByteArray> channels() const;
    bool isBanned(const QByteArray& channel, const QByteArray& name) const;
    // What became of the chat lines a member sent.
    struct LineCounts {
        int lines = 0;   // all lines read
        int dropped = 0; // dropped by the flood rule with the quota text
        int unseen = 0;  // dropped by the flood rule for their length (never relayed)
    };
    LineCounts lineCounts(const QByteArray& name) const {
        return m_lineCounts.value(name.toLower());
    }
    int linesFrom(const QByteArray& name) const { return lineCounts(name).lines; }

    // The friends list every account has (names in order); friends in a channel are
    // listed as mutual friends chatting there, the others as offline. Every client is
    // sent an update (SID_FRIENDSUPDATE) when one of them enters a channel or leaves chat.
    void setFriends(const QList<QByteArray>& names) { m_friends = names; }
    const QList<QByteArray>& friends() const { return m_friends; }
    // Bodies of SID_FRIENDSLIST and of SID_FRIENDSUPDATE for one entry (empty when the
    // entry does not exist).
    QByteArray friendsListBody() const;
    QByteArray friendUpdateBody(int entry) const;

    // The Warcraft III clan of the world, if it has one.
    void setClan(std::unique_ptr<PracticeClan> clan);
    PracticeClan* clan() const { return m_clan.get(); }
    // Where a clan member is, for the member list and status changes.
    PracticeClan::Presence presence(const QByteArray& name) const;
    // One message to every Warcraft III client that belongs to the clan.
    void clanBroadcast(std::uint8_t id, const QByteArray& body);

    // The wire form of one chat event.
    static QByteArray chatEvent(ChatEventId id, std::uint32_t flags, std::uint32_t ping,
                                const QByteArray& name, const QByteArray& text);
    // A statstring as a client of `product` shows it before playing any game.
    static QByteArray defaultStatstring(const QByteArray& product);
    // The product's name in /whois answers.
    static QByteArray productName(const QByteArray& product);

signals:
    // A line for the server's log: who did what.
    void logLine(const QString& line);
    // Someone entered a channel.
    void joined(const ChatMember& member, const QByteArray& channel);

private:
    struct Channel {
        QByteArray name;
        QList<ChatMember*> members;
        QSet<QByteArray> banned; // lower-cased names
        QByteArray heir;         // lower-cased name designated by an operator
    };

    Channel* channelOf(const ChatMember* member);
    Channel& channelNamed(const QByteArray& name);
    void enterChannel(ChatMember* member, const QByteArray& name);
    void leaveCurrent(ChatMember* member);
    void toChannel(const Channel& channel, const QByteArray& message, const ChatMember* except,
                   const ChatMember* speaker = nullptr);
    void info(ChatMember* to, const QByteArray& text);
    void error(ChatMember* to, const QByteArray& text);
    void sendEvent(ChatMember* to, ChatEventId id, const ChatMember& about, const QByteArray& text);
    bool hears(const ChatMember& listener, const ChatMember& speaker) const;
    bool isOperator(const ChatMember& member) const;
    void command(ChatMember* member, const QByteArray& text);
    void talk(ChatMember* member, const QByteArray& text);
    void emote(ChatMember* member, const QByteArray& text);
    void whisper(ChatMember* member, const QByteArray& args);
    void ban(ChatMember* member, const QByteArray& args);
    void kick(ChatMember* member, const QByteArray& args);
    void unban(ChatMember* member, const QByteArray& args);
    void designate(ChatMember* member, const QByteArray& args);
    void who(ChatMember* member, const QByteArray& args);
    void whois(ChatMember* member, const QByteArray& args);
    void squelch(ChatMember* member, const QByteArray& args, bool on);
    void log(const QString& line) { emit logLine(line); }
    QByteArray friendState(const QByteArray& name) const;
    void friendChanged(const QByteArray& name);

    std::unique_ptr<PracticeClan> m_clan;
    Clock m_clock;
    FloodRuleKind m_floodRule = FloodRuleKind::Off;
    QList<QByteArray> m_welcome;
    std::vector<std::unique_ptr<ChatMember>> m_members;
    QMap<QByteArray, Channel> m_channels; // by lower-cased name
    QMap<QByteArray, LineCounts> m_lineCounts;
    QList<QByteArray> m_friends;
};

} // namespace testserver
