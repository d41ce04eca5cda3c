#include "net/tcpconnection.h"
#include "nettesthelpers.h"
#include "support/loopbackconnection.h"
#include "testserver/bnettestserver.h"
#include "testserver/socks4testproxy.h"

#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

using testserver::BnetTestServer;
using testserver::Socks4TestProxy;

namespace {


// The bot on real sockets against the test server on loopback.
class LoopbackTest : public ::testing::Test {
protected:
    LoopbackTest() {
        EXPECT_TRUE(server.listen());
        connections.redirect(TCPConnection::kBnetPort, server.port());
        setUpLocalHashingProfile(bot);
        QObject::connect(&net().sckBnet(), &Connection::dataArrived,
                         [this](const QByteArray& bytes) { arrivals.append(bytes); });
    }

    TCPConnection& net() { return bot->connection(); }
    void collectMessages() {
        net().setMessageHandler([this](const QByteArray& m, int) { handled.append(m); });
    }
    bool shown(const QString& text) { return chatTexts(bot).join('\n').contains(text); }
    std::string texts() const { return chatTexts(bot).join('\n').toStdString(); }
    // Connects and waits until the server has the first logon message.
    void connectAndLogOn() {
        net().Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received().isEmpty(); }, kWaitMs));
    }
    // Sends one piece and waits until it arrived on its own.
    void deliverAlone(const QByteArray& piece) {
        const qsizetype before = arrivals.size();
        server.send(piece);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrivals.size() > before; }, kWaitMs));
        ASSERT_EQ(arrivals.size(), before + 1);
        ASSERT_EQ(arrivals.last(), piece);
    }

    BnetTestServer server;
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
    QList<QByteArray> arrivals;
    QList<QByteArray> handled;
};

TEST_F(LoopbackTest, ProtocolByteThenAuthInfoGoOutOnConnect) {
    connectAndLogOn();
    EXPECT_EQ(server.protocolBytes(), QByteArray(1, '\x01'));
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received().first().id, 0x50);
    EXPECT_EQ(server.received().first().bytes, expectedAuthInfo("RATS", 0xD1));
    EXPECT_EQ(server.framingErrors(), 0);
}

TEST_F(LoopbackTest, TwoMessagesInOneArrivalAreHandledInOrder) {
    collectMessages();
    const QByteArray a = bnetMessage(0x0F, QByteArray(50, 'a'));
    const QByteArray b = bnetMessage(0x25, "ping");
    server.addReply(0x50, a + b); // one write, as the reply to the logon
    connectAndLogOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 2; }, kWaitMs));
    EXPECT_EQ(handled, (QList<QByteArray>{a, b}));
}

TEST_F(LoopbackTest, MergedRepliesAreCutApart) {
    collectMessages();
    server.setReplyWrites(BnetTestServer::ReplyWrites::Merged);
    server.addReply(0x50, bnetMessage(0x25, "1234"));
    server.addReply(0x50, bnetMessage(0x50, QByteArray(30, 'c')));
    connectAndLogOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 2; }, kWaitMs));
    EXPECT_EQ(arrivals.size(), 1);
    EXPECT_EQ(handled.last(), bnetMessage(0x50, QByteArray(30, 'c')));
}

TEST_F(LoopbackTest, MessageSplitOverThreeArrivalsIsHandledOnce) {
    collectMessages();
    connectAndLogOn();
    const QByteArray m = bnetMessage(0x0F, QByteArray(200, 'm'));
    deliverAlone(m.left(3));
    deliverAlone(m.mid(3, 100));
    EXPECT_TRUE(handled.isEmpty());
    deliverAlone(m.mid(103));
    EXPECT_EQ(handled, QList<QByteArray>{m});
}

TEST_F(LoopbackTest, HeaderOnlyMessageIsHandledWithoutWaitingForMore) {
    collectMessages();
    connectAndLogOn();
    deliverAlone(bnetMessage(0x00));
    EXPECT_EQ(handled, QList<QByteArray>{bnetMessage(0x00)});
    EXPECT_TRUE(net().receiveBuffer().isEmpty());
}

// A server that finds the bot flooding sends SID_FLOODDETECTED, four bytes, and closes.
TEST_F(LoopbackTest, FloodNoticeJustBeforeTheCloseIsReadAndMarksTheAddress) {
    connectAndLogOn();
    server.send(bnetMessage(0x13));
    server.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net().sckBnet().isConnected(); }, kWaitMs));
    EXPECT_TRUE(shown("BNET: You have been disconnected for flooding"));
    EXPECT_FALSE(shown("in the middle of a message"));
    EXPECT_TRUE(net().ipBanned());
}

TEST_F(LoopbackTest, ServerClosingMidMessageIsReported) {
    collectMessages();
    connectAndLogOn();
    deliverAlone(bnetMessage(0x0F, QByteArray(100, 'x')).left(60));
    server.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net().sckBnet().isConnected(); }, kWaitMs));
    EXPECT_TRUE(shown("BNET: The connection closed in the middle of a message; 60 bytes received "
                      "of it were dropped."));
    EXPECT_EQ(net().caption(), QStringLiteral("Tarrow - (Disconnected)"));
    EXPECT_TRUE(handled.isEmpty());
    // The watchdog brings it back, and the new session starts with a clean buffer.
    bot.timers().advance(TCPConnection::kWatchdogMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() == 2; }, kWaitMs));
    deliverAlone(bnetMessage(0x25, "abcd"));
    EXPECT_EQ(handled, QList<QByteArray>{bnetMessage(0x25, "abcd")});
}

// A reset is how Battle.net turns away a banned address: the first is retried at once,
// a second with no data between waits five minutes.
TEST_F(LoopbackTest, ServerResetsAreSocketError10054AndTheSecondWaitsFiveMinutes) {
    const QString error = "[BNET] Socket error #10054: " + TcpSocketConnection::resetDescription();
    connectAndLogOn();
    server.resetClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(error); }, kWaitMs)) << texts();
    EXPECT_EQ(chatTexts(bot).count("BNET: Disconnected."), 1); // the connect's own line
    EXPECT_TRUE(net().ipBanned());
    EXPECT_FALSE(shown("IPbanned"));

    bot.timers().advance(TCPConnection::kRetryNowMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() == 2; }, kWaitMs));
    server.resetClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatTexts(bot).count(error) == 2; }, kWaitMs));
    EXPECT_EQ(chatTexts(bot).last(),
              QStringLiteral("Error #10053/10054 most likly means you are IPbanned. Reconnecting "
                             "in 5 minutes..."));
    bot.timers().advance(5 * TCPConnection::kMinuteMs - 1000);
    QTest::qWait(50);
    EXPECT_EQ(server.clientsAccepted(), 2);
    bot.timers().advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientsAccepted() == 3; }, kWaitMs));
}

// An orderly close is no sign of a ban: the watchdog reconnects as usual.
TEST_F(LoopbackTest, OrderlyCloseIsNoSocketError) {
    connectAndLogOn();
    server.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net().sckBnet().isConnected(); }, kWaitMs));
    EXPECT_EQ(chatTexts(bot).last(), QStringLiteral("BNET: Disconnected."));
    EXPECT_FALSE(shown("Socket error"));
    EXPECT_FALSE(net().ipBanned());
    EXPECT_EQ(net().timReconnect().interval(), TCPConnection::kWatchdogMs);
    EXPECT_TRUE(net().timReconnect().isActive());
}

TEST_F(LoopbackTest, RefusedConnectionIsSocketError10061AndRetriedInASecond) {
    quint16 deadPort = 0;
    {
        BnetTestServer closed;
        ASSERT_TRUE(closed.listen());
        deadPort = closed.port();
    } // nothing listens there any more
    connections.redirect(TCPConnection::kBnetPort, deadPort);
    net().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("[BNET] Socket error #10061"); }, kWaitMs));
    EXPECT_EQ(net().timReconnect().interval(), TCPConnection::kRetryNowMs);
}

TEST_F(LoopbackTest, MegabyteOfGarbageLeavesTheBotRunning) {
    connectAndLogOn();
    QByteArray garbage(1 << 20, '\0');
    QRandomGenerator random(20261214);
    for (char& c : garbage)
        c = char(random.bounded(256));
    garbage[0] = 'G'; // not a Battle.net message, whatever the length field says
    server.send(garbage);
    qsizetype received = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received = 0;
            for (const QByteArray& a : arrivals)
                received += a.size();
            return received == garbage.size() || !net().sckBnet().isConnected();
        },
        kWaitMs));
    const QString texts = chatTexts(bot).join('\n');
    EXPECT_TRUE(texts.contains("Error: Invalid Battle.Net packet received, ignoring...") ||
                texts.contains("BNET: Invalid message length"));
    EXPECT_LT(net().receiveBuffer().size(), 0x10000);
    // Still answering: a clean message after the garbage is cut where its own length says,
    // or the bot dropped the broken stream and reconnects.
    EXPECT_TRUE(net().sckBnet().isConnected() || net().timReconnect().isActive());
}

class SocksLoopbackTest : public LoopbackTest {
protected:
    SocksLoopbackTest() {
        EXPECT_TRUE(proxy.listen());
        proxy.setTarget(QHostAddress::LocalHost, server.port());
        bot->settings().UseProxy = true;
        bot->settings().Proxy = QStringLiteral("127.0.0.1");
        bot->settings().ProxyPort = proxy.port();
        bot->profile().server = QStringLiteral("10.20.30.40");
    }
    static QByteArray expectedRequest() {
        return QByteArray("\x04\x01\x17\xE0\x0A\x14\x1E\x28"
                          "anonymous\x00",
                          18);
    }
    Socks4TestProxy proxy;
};

TEST_F(SocksLoopbackTest, GrantedRequestCarriesTheLogon) {
    collectMessages();
    server.addReply(0x50, bnetMessage(0x25, "pong"));
    connectAndLogOn();
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first(), expectedRequest());
    EXPECT_EQ(server.protocolBytes(), QByteArray(1, '\x01'));
    EXPECT_EQ(server.received().first().bytes, expectedAuthInfo("RATS", 0xD1));
    EXPECT_TRUE(shown("SOCK: Connected!"));
    EXPECT_TRUE(shown("SOCKS request granted!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handled.isEmpty(); }, kWaitMs));
    EXPECT_EQ(handled, QList<QByteArray>{bnetMessage(0x25, "pong")});
}

TEST_F(SocksLoopbackTest, RejectionsCloseAndStopReconnecting) {
    struct Case {
        Socks4TestProxy::Answer answer;
        QString message;
    };
    const Case cases[] = {
        {Socks4TestProxy::Answer::Reject, "SOCKS request rejected or failed."},
        {Socks4TestProxy::Answer::NoIdent,
         "SOCKS request rejected because SOCKS server could not IDENT the client (not a public "
         "server?)."},
        {Socks4TestProxy::Answer::IdentMismatch,
         "SOCKS request rejected Because the client program and the IDENT report different IDs "
         "(why are you running a IDENT server?)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        proxy.setAnswer(c.answer);
        net().Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chatTexts(bot).last() == c.message; }, kWaitMs));
        EXPECT_EQ(proxy.requests().last(), expectedRequest());
        EXPECT_FALSE(net().sckBnet().isConnected());
        EXPECT_FALSE(net().timReconnect().isActive());
        EXPECT_EQ(server.clientsAccepted(), 0);
    }
}

} // namespace
