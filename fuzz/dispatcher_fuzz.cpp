// Arbitrary bytes as what the three servers send: the input is a run of chunks, each
// a selector byte (which connection), a length byte and that many bytes, delivered as
// one arrival. The bot logs on as a Diablo II bot through BNLS so that the logon, the
// BNLS client and the realm logon are all reachable. Nothing may crash or read outside
// a message, and no handler may leave half a message in the shared PacketBuffer.
#include "core/bot.h"
#include "core/clock.h"
#include "core/timer.h"
#include "net/connection.h"
#include "net/tcpconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A socket with nothing behind it: it writes into the void and the fuzzer plays the
// peer.
class NullConnection final : public Connection {
public:
    void connectToHost(const QString&, quint16) override { m_state = State::Connecting; }
    void close() override { m_state = State::Closed; }
    void write(const QByteArray&) override {}
    State state() const override { return m_state; }

    void accept() {
        m_state = State::Connected;
        emit connected();
    }
    void deliver(const QByteArray& bytes) { emit dataArrived(bytes); }

private:
    State m_state = State::Closed;
};

class NullConnectionFactory final : public ConnectionFactory {
public:
    std::unique_ptr<Connection> createConnection(const QString& name) override {
        auto c = std::make_unique<NullConnection>();
        m_made.insert(name, c.get());
        return c;
    }
    NullConnection* operator[](const QString& name) const { return m_made.value(name); }

private:
    QMap<QString, NullConnection*> m_made;
};

void checkBufferEmpty(Bot& bot) {
    if (!bot.connection().packetBuffer().body().isEmpty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_dispatcher";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static SystemClock clock;
    static QtTimerFactory timers;

    // The debug log grows with every unknown message: start each input without it.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("debug.txt")));

    NullConnectionFactory sockets;
    Bot bot(ProgramFolder(dir.path()), BotPorts{&clock, &timers, [](int) {}, &sockets});
    ConnectionProfile& p = bot.profile();
    p.username = QStringLiteral("fuzz");
    p.password = QStringLiteral("secret");
    p.cdkey = QStringLiteral("0758087989729");
    p.expkey = p.cdkey;
    p.product = (size % 2) ? QStringLiteral("VD2D") : QStringLiteral("PX2D");
    p.server = QStringLiteral("127.0.0.1");
    p.BNLSserver = QStringLiteral("127.0.0.1");
    p.usebnls = true;
    bot.settings().UseRealm = true;

    NullConnection& bnet = *sockets[QStringLiteral("sckBnet")];
    NullConnection& bnls = *sockets[QStringLiteral("sckBnls")];
    NullConnection& mcp = *sockets[QStringLiteral("sckMCP")];
    const auto connect = [&] {
        bot.connection().Connect();
        bnls.accept();
        bnet.accept();
    };
    connect();
    checkBufferEmpty(bot);

    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t selector = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const QByteArray arrival(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
        at += 2 + length;
        switch (selector % 3) {
        case 0:
            if (!bnet.isConnected()) connect();
            bnet.deliver(arrival);
            break;
        case 1:
            if (!bnls.isConnected()) connect();
            bnls.deliver(arrival);
            break;
        default:
            // The realm connection exists only once Battle.net has named the realm.
            if (mcp.state() == Connection::State::Connecting) mcp.accept();
            if (mcp.isConnected()) mcp.deliver(arrival);
            break;
        }
        checkBufferEmpty(bot);
        if (bot.chatView().runs().size() > 2000) bot.chatView().clear();
    }
    return 0;
}
