#pragma once

#include "core/bot.h"
#include "net/connection.h"
#include "support/manualclock.h"
#include "support/virtualtimers.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

// A socket with nothing behind it: it writes into the void, and the fuzz target plays
// the peer (accept, deliver).
class NullConnection final : public Connection {
public:
    void connectToHost(const QString&, quint16) override { m_state = State::Connecting; }
    void close() override { m_state = State::Closed; }
    void write(const QByteArray& bytes) override { m_written += bytes.size(); }
    State state() const override { return m_state; }

    void accept() {
        m_state = State::Connected;
        emit connected();
    }
    void deliver(const QByteArray& bytes) { emit dataArrived(bytes); }
    // Bytes written since the last reset.
    qint64 written() const { return m_written; }
    void reset() {
        m_state = State::Closed;
        m_written = 0;
    }

private:
    State m_state = State::Closed;
    qint64 m_written = 0;
};

// The world of the fuzz targets that drive a whole bot. A new bot costs more than most
// inputs, so one bot serves the whole run, and after each input reset() takes it back to
// the state it was set up in: lists, queues, protections, connection and logon, chat
// view, program folder, clock and timers. An input then runs the same after any other
// as it does alone, and a crash reproduces from its input (scripts/fuzz-reset-check.sh
// checks this with coverage traces).
class FuzzBot {
public:
    using SetUp = std::function<void(FuzzBot&)>;

    // `setUp` prepares the bot for an input: it runs on the new bot and after each reset.
    explicit FuzzBot(SetUp setUp = {});
    ~FuzzBot();
    FuzzBot(const FuzzBot&) = delete;
    FuzzBot& operator=(const FuzzBot&) = delete;

    Bot& bot() { return *m_bot; }
    Bot* operator->() { return m_bot.get(); }
    ManualClock& clock() { return m_clock; }
    // Moves time forward, firing the timers that fall due on the way.
    void advance(std::int64_t ms) { m_timers.advance(ms); }
    // "sckBnet", "sckBnls" or "sckMCP".
    NullConnection& socket(const QString& name) { return *m_sockets.made.value(name); }
    QString path(const QString& relative) const;

    // The bot asked to end the process (as it does after repeated errors): a real bot
    // would be gone, so the input ends here.
    bool ended() const { return m_ended; }

    // Back to the state the set-up left, for the next input.
    void reset();

private:
    struct Sockets final : ConnectionFactory {
        std::unique_ptr<Connection> createConnection(const QString& name) override;
        QMap<QString, NullConnection*> made;
    };
    void removeFiles();

    SetUp m_setUp;
    QTemporaryDir m_dir;
    ManualClock m_clock;
    VirtualTimerFactory m_timers{m_clock};
    Sockets m_sockets;
    QRandomGenerator m_random;
    bool m_ended = false;
    std::unique_ptr<Bot> m_bot;
    // The state of the new bot, to go back to.
    VirtualTimerFactory::Snapshot m_timersAtStart;
    BotSettings m_settingsAtStart;
    ConnectionProfile m_profileAtStart;
};
