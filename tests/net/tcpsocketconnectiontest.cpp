#include "net/tcpsocketconnection.h"
#include "support/qtprinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr int kSocketWaitMs = 5000;

// The bot's side of a connection on a real socket, with a peer on loopback that the test
// plays.
class PeerTest : public ::testing::Test {
protected:
    PeerTest() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost)); }

    // Connects `side` and hands back the peer's end of the connection.
    QTcpSocket* connectPeer(TcpSocketConnection& side) {
        side.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        if (!QTest::qWaitFor([&] { return side.isConnected() && server.hasPendingConnections(); },
                             kSocketWaitMs))
            return nullptr;
        return server.nextPendingConnection();
    }
    // Records what `side` reports, one text per event.
    void record(TcpSocketConnection& side) {
        QObject::connect(&side, &Connection::dataArrived, [this](const QByteArray& bytes) {
            events.append("data " + QString::fromLatin1(bytes));
        });
        QObject::connect(&side, &Connection::closedByPeer, [this] { events.append("closed"); });
        QObject::connect(&side, &Connection::errorOccurred, [this](int n, const QString& d) {
            events.append("error " + QString::number(n) + ": " + d);
        });
    }
    // A zero linger time makes the close send RST instead of FIN.
    static void reset(QTcpSocket* peer) {
        const linger hard{1, 0};
        ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        peer->abort();
    }
    static int openDescriptors() {
        return int(
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }

    QTcpServer server;
    QStringList events;
};

// What the peer sent first still arrives; then a reset is error 10054 and an orderly
// close is a close, each reported once.
TEST_F(PeerTest, ResetAndOrderlyCloseAreToldApart) {
    struct Case {
        const char* name;
        bool reset;
        QStringList events;
    };
    const QString resetText = QString::fromLocal8Bit(std::strerror(ECONNRESET));
    const Case cases[] = {
        {"orderly close", false, {"data hello", "closed"}},
        {"reset", true, {"data hello", "error 10054: " + resetText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        TcpSocketConnection side;
        record(side);
        QTcpSocket* peer = connectPeer(side);
        ASSERT_NE(peer, nullptr);
        peer->write("hello");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, kSocketWaitMs));
        if (c.reset)
            reset(peer);
        else
            peer->disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, kSocketWaitMs))
            << ::testing::PrintToString(events);
        QTest::qWait(20); // nothing more follows
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(side.state(), Connection::State::Closed);
        delete peer;
    }
    EXPECT_EQ(TcpSocketConnection::resetDescription(), resetText);
}

// The second descriptor that tells a reset from a close must never keep the connection
// open: the peer sees the bot's close at once, and no descriptor is left behind.
TEST_F(PeerTest, OwnCloseReachesThePeerAndLeavesNoDescriptor) {
    const auto peerSeesTheEnd = [](QTcpSocket* peer) {
        return QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; },
                               kSocketWaitMs);
    };
    {
        // Warm-up: whatever Qt opens once per process is open before counting.
        TcpSocketConnection side;
        std::unique_ptr<QTcpSocket> peer(connectPeer(side));
        ASSERT_TRUE(peer);
        side.close();
        ASSERT_TRUE(peerSeesTheEnd(peer.get()));
    }
    const int before = openDescriptors();
    {
        TcpSocketConnection side;
        record(side);
        std::unique_ptr<QTcpSocket> peer(connectPeer(side));
        ASSERT_TRUE(peer);
        side.close();
        EXPECT_TRUE(peerSeesTheEnd(peer.get()));

        peer.reset(connectPeer(side)); // a new connection on the same object
        ASSERT_TRUE(peer);
        reset(peer.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, kSocketWaitMs));

        peer.reset(connectPeer(side));
        ASSERT_TRUE(peer);
        peer->disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, kSocketWaitMs))
            << ::testing::PrintToString(events);
        side.close();

        auto doomed = std::make_unique<TcpSocketConnection>(); // destroyed while connected
        peer.reset(connectPeer(*doomed));
        ASSERT_TRUE(peer);
        doomed.reset();
        EXPECT_TRUE(peerSeesTheEnd(peer.get()));
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Qt reports several causes as one NetworkError; its text names the cause.
TEST(WinsockNumbers, ErrorsMapByTheirCause) {
    using E = QAbstractSocket::SocketError;
    const auto qt = [](const char* text) {
        return QCoreApplication::translate("QNativeSocketEngine", text);
    };
    const auto system = [](int e) { return QString::fromLocal8Bit(std::strerror(e)); };
    const struct {
        E error;
        QString description;
        int number;
    } cases[] = {
        {E::HostNotFoundError, "Host not found", 11001},
        {E::ConnectionRefusedError, "Connection refused", 10061},
        {E::SocketTimeoutError, "Connection timed out", 10060},
        {E::SocketAddressNotAvailableError, "The address is not available", 10049},
        {E::NetworkError, qt("Connection timed out"), 10060},
        {E::NetworkError, qt("Host unreachable"), 10065},
        {E::NetworkError, qt("Network unreachable"), 10065},
        {E::NetworkError, system(ETIMEDOUT), 10060},
        {E::NetworkError, system(EHOSTUNREACH), 10065},
        {E::NetworkError, system(ENETUNREACH), 10065},
        {E::NetworkError, system(ENETDOWN), 10050},
        {E::NetworkError, system(ECONNABORTED), 10053},
        {E::NetworkError, system(ECONNRESET), 10054},
        {E::NetworkError, "Network error", 10065},
        {E::SocketAccessError, "Permission denied", 10013},
        {E::SocketResourceError, "Out of resources", 10055},
        // Nothing known: not counted as the aborted connection of a suspected ban.
        {E::UnknownSocketError, "Unknown error", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(TcpSocketConnection::winsockNumber(c.error, c.description), c.number);
    }
}

} // namespace
