#include "net/bnlsclient.h"
#include "net/cdkeyhashblock.h"
#include "net/logon.h"
#include "net/tcpconnection.h"
#include "nettesthelpers.h"
#include "support/loopbackconnection.h"
#include "testserver/bnettestserver.h"
#include "testserver/bnlstestserver.h"

#include <QTest>
#include <gtest/gtest.h>

using testserver::BnetTestServer;
using testserver::BnlsTestServer;

namespace {

constexpr Rgb kLightGreen = 0x80FF80;
constexpr std::uint32_t kClientToken = 0x0A0B0C0D;
const QByteArray kArchiveTime("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

QByteArray challenge() {
    return dword(0) + dword(BnetTestServer::kServerToken) + dword(0) + kArchiveTime +
           BnetTestServer::kArchiveName + '\0' + BnetTestServer::kFormula + '\0';
}

// BNLS_VERSIONCHECKEX2 reply with success.
QByteArray successReply(std::uint32_t versionByte, const QByteArray& exeInfo = "game.exe 1 2 3") {
    return wordMessage(0x1A, dword(1) + dword(0x01020304) + dword(0xCAFEF00D) + exeInfo + '\0' +
                                 dword(0) + dword(versionByte));
}

// A profile with BNLS on and a valid key.
void useBnls(TestBot& b, const QString& product = QStringLiteral("RATS")) {
    setUpLocalHashingProfile(b);
    b->profile().cdkey = kStarKey;
    b->profile().expkey = kStarKey;
    b->profile().product = product;
    b->profile().usebnls = true;
}

// Connects both servers and delivers Battle.net's challenge; what the bot wrote to
// Battle.net until then is taken.
void toChallenge(TestBot& b) {
    b->connection().Connect();
    b.socket("sckBnls").accept();
    b.socket("sckBnet").accept();
    b.socket("sckBnet").deliver(bnetMessage(0x50, challenge()));
    b.socket("sckBnet").takeWritten();
}

// The bot on in-memory sockets with BNLS on: the test plays both servers.
class BnlsMemoryTest : public ::testing::Test {
protected:
    BnlsMemoryTest() { useBnls(bot); }
    MemoryConnection& bnet() { return bot.socket("sckBnet"); }
    MemoryConnection& bnls() { return bot.socket("sckBnls"); }
    // Connects both and delivers the challenge; the request to BNLS is taken.
    QByteArray throughChallenge() {
        bot->connection().Connect();
        bnls().accept();
        bnet().accept();
        bnet().takeWritten();
        bot.clock().setTick(kClientToken);
        bnet().deliver(bnetMessage(0x50, challenge()));
        return bnls().takeWritten();
    }
    // SID_AUTH_CHECK as the bot must send it with the answers of successReply().
    QByteArray expectedAuthCheck(const QByteArray& exeInfo = "game.exe 1 2 3") {
        const auto block = CdKeyHashBlock::make(bot->profile().cdkey, false, kClientToken,
                                                BnetTestServer::kServerToken);
        EXPECT_TRUE(block.ok);
        return bnetMessage(0x51, dword(kClientToken) + dword(0x01020304) + dword(0xCAFEF00D) +
                                     dword(1) + dword(0) + block.block + exeInfo + '\0' +
                                     "TA tarrow" + '\0');
    }
    bool shown(const QString& t) { return allText(bot).contains(t); }

    TestBot bot;
};

TEST_F(BnlsMemoryTest, ConnectsBnlsFirstThenBattleNet) {
    bot->connection().Connect();
    EXPECT_EQ(bnls().host(), "bnls.example.org");
    EXPECT_EQ(bnls().port(), 9367);
    EXPECT_EQ(colorOf(bot, "BNLS: Connecting (bnls.example.org)..."), Color::Cyan);
    EXPECT_EQ(bnet().connectCount(), 0) << "Battle.net waits for BNLS";
    bnls().accept();
    EXPECT_EQ(bnet().connectCount(), 1);
    EXPECT_EQ(bnet().host(), "127.0.0.1");
}

TEST_F(BnlsMemoryTest, RequestLayoutAndSuccessfulCheckLeadToTheKeyCheck) {
    const QByteArray request = throughChallenge();
    EXPECT_EQ(colorOf(bot, "BNLS: Connected!"), kLightGreen);
    // Product id 1 (StarCraft), flags 0, cookie 0, archive time, archive name, formula.
    EXPECT_EQ(request, wordMessage(0x1A, dword(1) + dword(0) + dword(0) + kArchiveTime +
                                             BnetTestServer::kArchiveName + '\0' +
                                             BnetTestServer::kFormula + '\0'));
    EXPECT_TRUE(bnet().takeWritten().isEmpty()) << "no key check before BNLS answers";

    bnls().deliver(successReply(0xD3));
    EXPECT_EQ(bnet().takeWritten(), expectedAuthCheck());
    EXPECT_TRUE(shown("BNLS' VerByte (0xD3) has been cached for the next connection. If the "
                      "hardcoded VerByte is incorrect, please override it in the profile "
                      "manager."));
    EXPECT_EQ(colorOf(bot, "BNLS' VerByte (0x"), Color::Silver);
    EXPECT_EQ(colorOf(bot, "D3"), Color::Cyan);
    EXPECT_EQ(colorOf(bot, "BNLS: Version check successful!"), Color::Green);
    EXPECT_EQ(bot->bnls().exeVersion(), 0x01020304u);
    EXPECT_EQ(bot->bnls().checksum(), 0xCAFEF00Du);
    EXPECT_EQ(bot->bnls().exeInfo(), "game.exe 1 2 3");
    EXPECT_TRUE(bnls().isConnected()) << "the BNLS connection stays open";
}

// The product id follows the product table.
TEST_F(BnlsMemoryTest, ProductIds) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"RATS", 1}, {"PXES", 2}, {"NB2W", 3}, {"VD2D", 4}, {"PX2D", 5}, {"3RAW", 7}, {"PX3W", 8}};
    for (const auto& [product, id] : cases) {
        SCOPED_TRACE(product);
        TestBot fresh;
        useBnls(fresh, product);
        toChallenge(fresh);
        EXPECT_EQ(fresh.socket("sckBnls").takeWritten().mid(3, 4), dword(id));
    }
}

// The cached byte is used at the next connection only, and only while the profile
// names none.
TEST_F(BnlsMemoryTest, VersionByteIsCachedForTheNextConnection) {
    struct Case {
        const char* name;
        std::uint32_t reported;
        std::int32_t profileVerByte;
        std::uint8_t nextByte;
        const char* note;
        bool cacheLine;
    };
    const Case cases[] = {
        {"reported", 0xD3, 0, 0xD3, "[Bot] Using VerByte from BNLS (0xD3)", true},
        {"zero", 0, 0, 0xD1, "[Bot] Using hardcoded VerByte (0xD1)", false},
        {"profile wins", 0xD3, 55, 0x55, "[Bot] VerByte loaded from the current profile (0x55)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        useBnls(fresh);
        fresh->connection().Connect();
        fresh.socket("sckBnls").accept();
        MemoryConnection& b = fresh.socket("sckBnet");
        b.accept();
        // The current logon announced the table's byte before BNLS said anything.
        EXPECT_EQ(b.takeWritten(), QByteArray(1, '\x01') + expectedAuthInfo("RATS", 0xD1));
        b.deliver(bnetMessage(0x50, challenge()));
        fresh.socket("sckBnls").deliver(successReply(c.reported));
        EXPECT_EQ(fresh->connection().bnlsVersionByte(), c.reported);
        EXPECT_EQ(chatTexts(fresh).join('\n').contains("has been cached"),
                  c.cacheLine && c.reported);

        fresh->profile().verbyte = c.profileVerByte;
        b.takeWritten();
        fresh->connection().Connect();
        fresh.socket("sckBnls").accept();
        b.accept();
        EXPECT_EQ(b.takeWritten(), QByteArray(1, '\x01') + expectedAuthInfo("RATS", c.nextByte));
        EXPECT_EQ(chatTexts(fresh).last(), c.note);
    }
}

// However the reply is cut into arrivals, it is handled once, whole.
TEST_F(BnlsMemoryTest, RepliesAreBufferedAcrossArrivals) {
    const QByteArray reply = successReply(0xD3);
    const QByteArray unknown = wordMessage(0x33, "xyz");
    struct Case {
        const char* name;
        QList<QByteArray> arrivals;
        bool unknownShown;
    };
    const Case cases[] = {
        {"whole", {reply}, false},
        {"one byte of the length", {reply.left(1), reply.mid(1)}, false},
        {"header only", {reply.left(3), reply.mid(3)}, false},
        {"in the middle of a string", {reply.left(16), reply.mid(16)}, false},
        {"all but the last byte", {reply.chopped(1), reply.right(1)}, false},
        {"byte by byte",
         [&] {
             QList<QByteArray> bytes;
             for (char b : reply)
                 bytes.append(QByteArray(1, b));
             return bytes;
         }(),
         false},
        {"unknown first, same arrival", {unknown + reply}, true},
        {"oversized", {wordMessage(0x1A, reply.mid(3) + QByteArray(300, 'z'))}, false},
        {"unknown then split reply", {unknown + reply.left(5), reply.mid(5)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        useBnls(fresh);
        toChallenge(fresh);
        MemoryConnection& n = fresh.socket("sckBnls");
        MemoryConnection& b = fresh.socket("sckBnet");
        for (qsizetype i = 0; i < c.arrivals.size(); ++i) {
            n.deliver(c.arrivals[i]);
            if (i + 1 < c.arrivals.size()) {
                EXPECT_TRUE(b.written().isEmpty()) << "acted on part of a reply";
            }
        }
        const QByteArray sent = b.takeWritten();
        EXPECT_TRUE(sent.startsWith(QByteArray("\xFF\x51", 2))) << sent.toHex().toStdString();
        EXPECT_EQ(sent.size(), std::uint8_t(sent.at(2)) | (std::uint8_t(sent.at(3)) << 8))
            << "exactly one key check";
        const QString text = chatTexts(fresh).join('\n');
        EXPECT_EQ(text.count("BNLS: Version check successful!"), 1);
        EXPECT_EQ(text.contains("BNLS: Unknown packet received!"), c.unknownShown);
        EXPECT_TRUE(fresh->bnls().buffered().isEmpty());
    }
}

TEST_F(BnlsMemoryTest, FailedCheckEndsTheAttemptAndIgnoresTheRestOfTheArrival) {
    throughChallenge();
    bnls().deliver(wordMessage(0x1A, dword(0) + QByteArray(1, '\0') + dword(0)) +
                   successReply(0xD3));
    EXPECT_EQ(colorOf(bot, "BNLS: Version check failed!"), Color::Orange);
    EXPECT_FALSE(shown("BNLS: Version check successful!"));
    EXPECT_FALSE(bnls().isConnected());
    EXPECT_FALSE(bnet().isConnected());
    EXPECT_TRUE(bnet().takeWritten().isEmpty());
    EXPECT_EQ(bot->connection().bnlsVersionByte(), 0u);
    // The same server would fail the same check again, after Battle.net has seen another
    // logon abandoned: nothing reconnects until the owner connects again.
    EXPECT_EQ(chatTexts(bot).last(),
              QStringLiteral("BNLS: Not reconnecting: the BNLS server (bnls.example.org) cannot "
                             "answer the version check of RATS. Choose another BNLS server or "
                             "turn off Use BNLS in the profile, then connect again."));
    EXPECT_FALSE(bot->connection().timReconnect().isActive());
    bot.timers().advance(30 * TCPConnection::kMinuteMs);
    EXPECT_EQ(bnls().connectCount(), 1);
    EXPECT_EQ(bnet().connectCount(), 1);
}

// Bad replies end the attempt with a clear line; nothing is sent to Battle.net, and
// the bot goes on running (the watchdog tries again).
TEST_F(BnlsMemoryTest, BadRepliesGiveAClearMessage) {
    const QByteArray whole = successReply(0xD3);
    struct Case {
        const char* name;
        QByteArray arrival;
        const char* text;
        bool disconnects;
    };
    const Case cases[] = {
        {"success flag only", wordMessage(0x1A, dword(1)),
         "BNLS: The version check reply is too short (7 bytes); the connection is dropped.", true},
        {"no version byte", wordMessage(0x1A, whole.mid(3).chopped(4)),
         "BNLS: The version check reply is too short", true},
        {"unterminated information", wordMessage(0x1A, dword(1) + dword(2) + dword(3) + "abc"),
         "BNLS: The version check reply is too short", true},
        {"empty failure", wordMessage(0x1A), "BNLS: The version check reply is too short", true},
        {"length below the header", QByteArray("\x02\x00\x1A\x00\x00", 5),
         "BNLS: Invalid message length (2) received; the connection is dropped.", true},
        {"zero length", QByteArray(6, '\0'), "BNLS: Invalid message length (0) received", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        useBnls(fresh);
        toChallenge(fresh);
        MemoryConnection& n = fresh.socket("sckBnls");
        MemoryConnection& b = fresh.socket("sckBnet");
        n.deliver(c.arrival);
        EXPECT_EQ(colorOf(fresh, c.text), Color::Orange)
            << chatTexts(fresh).join('\n').toStdString();
        EXPECT_TRUE(b.takeWritten().isEmpty());
        EXPECT_EQ(!b.isConnected(), c.disconnects);
        EXPECT_TRUE(fresh->connection().timReconnect().isActive());
        EXPECT_TRUE(fresh->bnls().buffered().isEmpty());
    }
}

TEST_F(BnlsMemoryTest, ReplyWithoutARequestIsIgnored) {
    bot->connection().Connect();
    bnls().accept();
    bnet().accept();
    bnet().takeWritten();
    bnls().deliver(successReply(0xD3));
    EXPECT_EQ(colorOf(bot, "BNLS: Version check reply received without a request; ignored."),
              Color::Orange);
    EXPECT_TRUE(bnet().takeWritten().isEmpty());
    EXPECT_TRUE(bnet().isConnected());
    EXPECT_EQ(bot->connection().bnlsVersionByte(), 0u);
}

// A BNLS connection lost while the check is unanswered would leave the logon waiting
// for ever: the attempt ends and the bot reconnects.
TEST_F(BnlsMemoryTest, LosingBnlsBeforeTheAnswerEndsTheAttempt) {
    const char* lost = "BNLS: The connection closed before the version check was answered.";
    throughChallenge();
    bnls().closeFromPeer();
    EXPECT_EQ(colorOf(bot, lost), Color::Orange);
    EXPECT_FALSE(bnet().isConnected());
    bot.timers().advance(TCPConnection::kWatchdogMs);
    EXPECT_EQ(bnls().connectCount(), 2);

    TestBot failing;
    useBnls(failing);
    toChallenge(failing);
    MemoryConnection& n = failing.socket("sckBnls");
    n.fail(10054, "Connection reset");
    const QStringList texts = chatTexts(failing);
    EXPECT_TRUE(texts.contains("[BNLS] Connection error #10054: Connection reset"));
    EXPECT_TRUE(texts.contains(lost));
    EXPECT_FALSE(failing.socket("sckBnet").isConnected());
    failing.timers().advance(TCPConnection::kBnlsRetryMs);
    EXPECT_EQ(n.connectCount(), 2);
}

TEST_F(BnlsMemoryTest, ServerClosingIsSilentOnlyWhileBattleNetIsConnected) {
    throughChallenge();
    bnls().deliver(successReply(0xD3));
    bnls().closeFromPeer();
    EXPECT_FALSE(shown("BNLS:  Closed"));
    EXPECT_TRUE(bnet().isConnected());

    TestBot early;
    useBnls(early);
    early->connection().Connect();
    early.socket("sckBnls").accept();
    early.socket("sckBnls").closeFromPeer();
    EXPECT_EQ(colorOf(early, "BNLS:  Closed"), Color::Orange);
}

// The bot on real sockets against the BNLS and Battle.net test servers.
class BnlsLoopbackTest : public ::testing::Test {
protected:
    BnlsLoopbackTest() {
        EXPECT_TRUE(bnet.listen());
        EXPECT_TRUE(bnls.listen());
        bnet.setLogonPlay(true);
        connections.redirect(TCPConnection::kBnetPort, bnet.port());
        connections.redirect(TCPConnection::kBnlsPort, bnls.port());
        useBnls(bot);
        bot->profile().BNLSserver = QStringLiteral("127.0.0.1");
    }
    bool waitForText(const QString& text) {
        return QTest::qWaitFor([&] { return allText(bot).contains(text); }, kWaitMs);
    }

    BnetTestServer bnet;
    BnlsTestServer bnls;
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(BnlsLoopbackTest, LogsOnThroughBnlsHoweverTheReplyArrives) {
    struct Case {
        const char* name;
        BnlsTestServer::ReplyWrites writes;
        bool unknown;
    };
    const Case cases[] = {
        {"whole", BnlsTestServer::ReplyWrites::Whole, false},
        {"split over two reads", BnlsTestServer::ReplyWrites::Split, false},
        {"after an unknown message", BnlsTestServer::ReplyWrites::AfterUnknown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh{&connections};
        useBnls(fresh);
        fresh->profile().BNLSserver = QStringLiteral("127.0.0.1");
        bnls.setReplyWrites(c.writes);
        bnet.addAccount("tarrow", "secret");
        fresh->connection().Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->connection().online(); }, kWaitMs))
            << chatTexts(fresh).join('\n').toStdString();
        const QString text = chatTexts(fresh).join('\n');
        EXPECT_TRUE(text.contains("BNLS: Connected!"));
        EXPECT_EQ(text.count("BNLS: Version check successful!"), 1);
        EXPECT_EQ(text.contains("BNLS: Unknown packet received!"), c.unknown);
        EXPECT_EQ(bnls.layoutErrors(), 0);
        EXPECT_EQ(bnet.layoutErrors(), 0);
        EXPECT_EQ(bnls.lastProductId(), 1u);
        // The key check carries the BNLS server's answers.
        QByteArray check;
        for (const auto& m : bnet.received())
            if (m.id == 0x51) check = m.bytes;
        const BnlsTestServer::Answer answer;
        EXPECT_EQ(check.mid(8, 8), dword(answer.exeVersion) + dword(answer.checksum));
        EXPECT_TRUE(check.contains(answer.exeInfo + '\0'));
        EXPECT_EQ(fresh->connection().bnlsVersionByte(), answer.versionByte);
        bnet.clearReceived();
    }
}

TEST_F(BnlsLoopbackTest, FailingServerEndsTheAttempt) {
    BnlsTestServer::Answer failing;
    failing.success = false;
    bnls.setAnswer(failing);
    bot->connection().Connect();
    ASSERT_TRUE(waitForText("BNLS: Version check failed!")) << allText(bot).toStdString();
    EXPECT_FALSE(bot->connection().sckBnet().isConnected());
    EXPECT_FALSE(bot->connection().sckBnls().isConnected());
    for (const auto& m : bnet.received())
        EXPECT_NE(m.id, 0x51);
    EXPECT_FALSE(bot->connection().timReconnect().isActive());
}

} // namespace
