#include "net/logon.h"
#include "net/bncs/passwordhash.h"
#include "net/bnetdispatcher.h"
#include "net/cdkeyhashblock.h"
#include "net/localversioncheck.h"
#include "net/tcpconnection.h"
#include "nettesthelpers.h"
#include "support/loopbackconnection.h"
#include "testserver/bnettestserver.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using testserver::BnetTestServer;

namespace {

constexpr std::int64_t kMinute = 60000;
const QString kWar3Key = QStringLiteral("8we6z47zc2krpd8kkp28kbt8p8");

QByteArray bytesOf(const bncs::Digest& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

// A profile for `product` with a valid key and small hash files that the formula check
// can hash.
void setUpProduct(TestBot& bot, const QString& product) {
    setUpLocalHashingProfile(bot);
    ConnectionProfile& p = bot->profile();
    p.product = product;
    if (product == u"3RAW") {
        p.cdkey = kWar3Key;
        bot.writeFile("war3/war3.exe", bncsTestData("pe/test_i686_v1.exe"));
        bot.writeFile("war3/Storm.dll", bncsTestData("crev/file2.bin"));
        bot.writeFile("war3/Game.dll", bncsTestData("crev/file3.bin"));
    } else {
        p.cdkey = kStarKey;
        bot.writeFile("star/starcraft.exe", bncsTestData("crev/file1.bin"));
        bot.writeFile("star/storm.dll", bncsTestData("crev/file2.bin"));
        bot.writeFile("star/battle.snp", bncsTestData("crev/file3.bin"));
    }
}

// Texts must appear in this order in the chat view.
void expectInOrder(const TestBot& bot, const QStringList& texts) {
    const QString all = allText(bot);
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = all.indexOf(t, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << t.toStdString() << "\n"
                            << all.toStdString();
        at = found + t.size();
    }
}

// The bot on real sockets against the test server playing the logon.
class LogonLoopbackTest : public ::testing::Test {
protected:
    LogonLoopbackTest() {
        EXPECT_TRUE(server.listen());
        server.setLogonPlay(true);
        connections.redirect(TCPConnection::kBnetPort, server.port());
    }
    bool waitForText(const QString& text) {
        return QTest::qWaitFor([&] { return allText(bot).contains(text); }, kWaitMs);
    }
    QList<int> receivedIds() const {
        QList<int> ids;
        for (const auto& m : server.received())
            ids.append(m.id);
        return ids;
    }

    BnetTestServer server;
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(LogonLoopbackTest, OldLogonCreatesTheAccountThenLogsOnAndEntersChat) {
    setUpProduct(bot, "RATS");
    bot->profile().password = QStringLiteral("SeCreT");
    bot->connection().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs))
        << allText(bot).toStdString();
    expectInOrder(bot, {"BNET: Version and CD-key check passed!",
                        "BNET: Login failed - account doesn't exist.",
                        "Attempting to create account...", "BNET: Account successfully created.",
                        "BNET: Login passed!", "BNET: Entering chat environment..."});
    EXPECT_EQ(bot->botName(), "tarrow");
    // The first channel event ends the logon; entering chat asked for the friends list.
    ASSERT_TRUE(waitForText("Joined Channel: Op Tarrow"));
    EXPECT_FALSE(bot->connection().loggedOn());
    EXPECT_TRUE(server.hasAccount("tarrow"));
    EXPECT_EQ(server.layoutErrors(), 0);
    EXPECT_EQ(server.pingAnswers(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receivedIds().contains(0x65); }, kWaitMs));
    const QList<int> ids = receivedIds();
    const QList<int> logon{0x51, 0x14, 0x3A, 0x3D, 0x3A, 0x0A, 0x0B, 0x0C, 0x65};
    QList<int> withoutPing = ids;
    withoutPing.removeAll(0x25);
    EXPECT_EQ(withoutPing, (QList<int>{0x50} + logon));
    EXPECT_EQ(colorOf(bot, "BNET: Login passed!"), Color::Green);

    // The chat primitive goes through the queue once in chat.
    bot->queue().SendChatLine("hello there", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receivedIds().contains(0x0E); }, kWaitMs));
    EXPECT_EQ(server.received().last().bytes, bnetMessage(0x0E, QByteArray("hello there", 12)));
}

TEST_F(LogonLoopbackTest, NlsCreatesTheAccountThenLogsOnWithARealProofAndRegistersEmail) {
    setUpProduct(bot, "3RAW");
    bot->profile().Email = QStringLiteral("op@example.org");
    server.setAskForEmail(true);
    bot->connection().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs))
        << allText(bot).toStdString();
    expectInOrder(bot,
                  {"BNET: Version and CD-key check passed!", "BNET: Sending NLS account login...",
                   "BNET: Login failed, account does not exist.", "BNET: Creating NLS account...",
                   "BNET: Account created successfully!", "BNET: Sending NLS account login...",
                   "BNET: Login accepted; sending proof...",
                   "BNET: You have not yet set an e-mail for this account.",
                   "BNET: Your account has been registered to: op@example.org"});
    EXPECT_FALSE(allText(bot).contains("Entering chat environment"));
    EXPECT_EQ(server.account("tarrow").email, "op@example.org");
    EXPECT_EQ(server.layoutErrors(), 0);
    EXPECT_EQ(bot->botName(), "tarrow");
    EXPECT_FALSE(bot->logon().holdsNlsContext());
}

TEST_F(LogonLoopbackTest, WrongPasswordStopsWithoutReconnect) {
    struct Case {
        const char* product;
        const char* text;
    };
    const Case cases[] = {{"RATS", "BNET: Login failed - incorrect password!"},
                          {"3RAW", "BNET: Logon failed due to incorrect password!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        TestBot other{&connections};
        setUpProduct(other, c.product);
        server.addAccount("tarrow", "not the password");
        other->connection().Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return allText(other).contains(c.text); }, kWaitMs))
            << allText(other).toStdString();
        EXPECT_EQ(colorOf(other, c.text), Color::Orange);
        EXPECT_FALSE(other->connection().online());
        EXPECT_FALSE(other->connection().timReconnect().isActive());
    }
}

TEST_F(LogonLoopbackTest, KeyInUseRetriesAfterTenMinutes) {
    setUpProduct(bot, "RATS");
    server.setAuthCheckResult(0x201, QByteArray("someone else", 13));
    bot->connection().Connect();
    ASSERT_TRUE(waitForText("Next attempt in 10 minutes...")) << allText(bot).toStdString();
    EXPECT_TRUE(allText(bot).contains("BNET: CD-key in use: someone else"));
    EXPECT_EQ(colorOf(bot, "BNET: CD-key in use"), Color::Orange);
    EXPECT_FALSE(bot->connection().sckBnet().isConnected());
    EXPECT_EQ(server.clientsAccepted(), 1);

    bot.timers().advance(9 * kMinute + 59000);
    QTest::qWait(50);
    EXPECT_EQ(server.clientsAccepted(), 1);
    bot.timers().advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientsAccepted() == 2; }, kWaitMs));
}

// A key that cannot be decoded is no better on the next attempt: the server never sees
// the bot, however long it runs.
TEST_F(LogonLoopbackTest, UndecodableKeyNeverReachesTheServer) {
    setUpProduct(bot, "RATS");
    bot->profile().cdkey = QStringLiteral("0758-0879-8972-9");
    bot->connection().Connect();
    for (int i = 0; i < 6; ++i) {
        bot.timers().advance(TCPConnection::kWatchdogMs);
        QTest::qWait(20);
    }
    EXPECT_EQ(server.clientsAccepted(), 0);
    EXPECT_TRUE(allText(bot).contains("Failed to decode the CDKey."));
    EXPECT_EQ(allText(bot).count("Attempting to connect..."), 1);
    EXPECT_FALSE(bot->connection().timReconnect().isActive());
}

// The bot on in-memory sockets: the test plays the server message by message.
class LogonMemoryTest : public ::testing::Test {
protected:
    void start(const QString& product = "RATS") {
        setUpProduct(bot, product);
        bot->connection().Connect();
        sock().accept();
        sock().takeWritten();
    }
    MemoryConnection& sock() { return bot.socket("sckBnet"); }
    void deliver(int id, const QByteArray& body) { sock().deliver(bnetMessage(id, body)); }
    QByteArray challenge() {
        return dword(0) + dword(BnetTestServer::kServerToken) + dword(0) + QByteArray(8, '\x11') +
               BnetTestServer::kArchiveName + '\0' + BnetTestServer::kFormula + '\0';
    }
    // Sends the challenge and answers the key check with `result`.
    void throughAuthCheck(std::uint32_t result = 0, const QByteArray& rest = QByteArray(1, '\0')) {
        deliver(0x50, challenge());
        sock().takeWritten();
        deliver(0x51, dword(result) + rest);
    }
    bool shown(const QString& t) { return allText(bot).contains(t); }

    TestBot bot;
};

TEST_F(LogonMemoryTest, AuthCheckLayout) {
    start();
    bot->profile().username = QStringLiteral("abcdefghijklmnopqrst"); // 20 characters
    bot->connection().Connect();
    sock().accept();
    sock().takeWritten();
    bot.clock().setTick(0x01020304);
    deliver(0x50, challenge());

    const auto files = ProductTable::hashFiles(ProductCode::fromReversed("RATS"), bot->folder());
    const auto check = LocalVersionCheck::run(BnetTestServer::kArchiveName,
                                              BnetTestServer::kFormula, files, bot->folder());
    ASSERT_FALSE(check.disconnect());
    const auto block =
        CdKeyHashBlock::make(kStarKey, false, 0x01020304, BnetTestServer::kServerToken);
    ASSERT_TRUE(block.ok);
    const QByteArray body = dword(0x01020304) + dword(check.exeVersion) + dword(check.checksum) +
                            dword(1) + dword(0) + block.block + check.exeInfo + '\0' +
                            "TA abcdefghijklm" + '\0';
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x51, body));
    EXPECT_EQ(bot->logon().archiveName(), "ver-IX86-1.mpq");
}

TEST_F(LogonMemoryTest, OldLogonMessages) {
    start();
    bot->profile().password = QStringLiteral("SeCreT");
    bot->profile().home = QString();
    bot->connection().Connect();
    sock().accept();
    sock().takeWritten();
    bot.clock().setTick(777);
    throughAuthCheck();
    const QByteArray logon = bnetMessage(
        0x3A, dword(777) + dword(BnetTestServer::kServerToken) +
                  bytesOf(bncs::doubleHashPassword("secret", 777, BnetTestServer::kServerToken)) +
                  QByteArray("tarrow", 7));
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x14, "tenb") + logon);

    deliver(0x3A, dword(1));
    EXPECT_EQ(sock().takeWritten(),
              bnetMessage(0x3D, bytesOf(bncs::hashPassword("secret")) + QByteArray("tarrow", 7)));
    deliver(0x3D, dword(0) + QByteArray(1, '\0'));
    EXPECT_EQ(sock().takeWritten(), logon);

    deliver(0x3A, dword(0));
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x0A, QByteArray("tarrow\0\0", 8)) +
                                        bnetMessage(0x0B, "RATS") +
                                        bnetMessage(0x0C, dword(1) + QByteArray("A", 2)));
    EXPECT_TRUE(bot->connection().loggedOn());
    EXPECT_EQ(bot->queue().flood().clock(), 777u);
    EXPECT_FALSE(bot->connection().online());

    deliver(0x0A, QByteArray("tarrow#2\0PXES\0tarrow\0", 22));
    EXPECT_EQ(bot->botName(), "tarrow#2");
    EXPECT_TRUE(bot->connection().online());
}

// Creating the account on the way stops the watchdog only while the creation is
// answered: once the account exists and the bot is in chat, a dropped connection must
// bring it back as after any other logon.
TEST_F(LogonMemoryTest, ABotThatCreatedItsAccountStillReconnectsAfterADrop) {
    start();
    throughAuthCheck();
    deliver(0x3A, dword(1));
    EXPECT_FALSE(bot->connection().timReconnect().isActive());
    deliver(0x3D, dword(0) + QByteArray(1, '\0'));
    deliver(0x3A, dword(0));
    deliver(0x0A, QByteArray("tarrow\0RATS\0tarrow\0", 19));
    ASSERT_TRUE(bot->connection().online());

    sock().closeFromPeer();
    EXPECT_FALSE(bot->connection().online());
    bot.timers().advance(30000);
    EXPECT_EQ(sock().connectCount(), 2) << allText(bot).toStdString();
    EXPECT_TRUE(shown("Attempting to reconnect..."));
}

TEST_F(LogonMemoryTest, NlsMessagesAndHomeChannel) {
    start("3RAW");
    throughAuthCheck();
    const QByteArray written = sock().takeWritten();
    const QByteArray udp = bnetMessage(0x14, "tenb");
    ASSERT_TRUE(written.startsWith(udp));
    const QByteArray logon = written.mid(udp.size());
    ASSERT_EQ(logon.size(), 4 + 32 + 7);
    EXPECT_EQ(logon.left(4), bnetMessage(0x53).left(2) + QByteArray("\x2B\x00", 2));
    EXPECT_EQ(logon.mid(36), QByteArray("tarrow", 7));
    EXPECT_TRUE(bot->logon().holdsNlsContext());

    deliver(0x53, dword(1) + QByteArray(64, '\0'));
    const QByteArray create = sock().takeWritten();
    ASSERT_EQ(create.size(), 4 + 64 + 7);
    EXPECT_EQ(create.left(4), QByteArray("\xFF\x52\x4B\x00", 4));
    EXPECT_EQ(create.mid(68), QByteArray("TARROW", 7));

    deliver(0x54, dword(0) + QByteArray(20, '\0'));
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x0A, QByteArray("tarrow\0\0", 8)) +
                                        bnetMessage(0x0B, "3RAW") +
                                        bnetMessage(0x0C, dword(2) + QByteArray("Op Tarrow", 10)));
    EXPECT_FALSE(bot->logon().holdsNlsContext());
}

TEST_F(LogonMemoryTest, PingNullEmailAndChat) {
    start();
    deliver(0x25, dword(0xA1B2C3D4) + "extra");
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x25, dword(0xA1B2C3D4)));
    // A lone header waits for the next arrival in the stream; the handler answers it.
    bot->dispatcher().dispatch(bnetMessage(0x00), 4);
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x00));

    bot->profile().Email = QStringLiteral("me@example.org");
    bot->dispatcher().dispatch(bnetMessage(0x59), 4);
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x59, QByteArray("me@example.org", 15)));
    EXPECT_EQ(colorOf(bot, "BNET: Your account has been registered to: "), Color::Cyan);
    EXPECT_EQ(colorOf(bot, "me@example.org"), Color::Yellow);

    bot->logon().Send("hi");
    EXPECT_TRUE(sock().takeWritten().isEmpty()); // offline
    bot->connection().setOnline(true);
    bot->logon().Send("hi");
    EXPECT_EQ(sock().takeWritten(), bnetMessage(0x0E, QByteArray("hi", 3)));
}

TEST_F(LogonMemoryTest, PingSpoofAnswersNothing) {
    setUpProduct(bot, "RATS");
    bot->profile().plug = true;
    bot->connection().Connect();
    sock().accept();
    const QByteArray written = sock().takeWritten();
    EXPECT_TRUE(written.endsWith(expectedAuthInfo("RATS", 0xD1) + bnetMessage(0x25, dword(0))));
    deliver(0x25, dword(5));
    EXPECT_TRUE(sock().takeWritten().isEmpty());
}

TEST_F(LogonMemoryTest, FinalAuthCheckResultsStopTheWatchdog) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x100, "BNET: Game version recognized, but out of date!"},
        {0x101, "BNET: Game version unrecognized!"},
        {0x200, "BNET: Invalid CD-key!"},
        {0x210, "BNET: Invalid expansion CD-key!"},
        {0x203, "BNET: CD-key is not for this product!"},
        {0x213, "BNET: Invalid expansion CD-key for this product!"},
        {0x202, "BNET: CD-key banned by Battle.net!"},
        {0x212, "BNET: Expansion CD-key banned by Battle.net!"},
        {0x999, "BNET: Unknown auth check response."},
    };
    for (const auto& [result, text] : cases) {
        SCOPED_TRACE(text);
        TestBot fresh;
        setUpProduct(fresh, "RATS");
        fresh->connection().Connect();
        MemoryConnection& s = fresh.socket("sckBnet");
        s.accept();
        s.deliver(bnetMessage(0x50, dword(0) + dword(1) + dword(0) + QByteArray(8, '\0') +
                                        QByteArray("ver-IX86-1.mpq\0", 15) +
                                        BnetTestServer::kFormula + '\0'));
        s.deliver(bnetMessage(0x51, dword(result) + QByteArray(1, '\0')));
        EXPECT_EQ(colorOf(fresh, text), Color::Orange);
        EXPECT_FALSE(s.isConnected());
        EXPECT_FALSE(fresh->connection().timReconnect().isActive());
        fresh.timers().advance(30 * kMinute);
        EXPECT_EQ(s.connectCount(), 1);
        EXPECT_EQ(allText(fresh).contains("BNET: Unknown packet ID:51"), result == 0x999);
    }
}

// Version checks the bot cannot answer itself end the attempt for good, with a line that
// says what to change; another attempt would only be abandoned the same way.
TEST_F(LogonMemoryTest, LocalVersionCheckFailuresStopReconnecting) {
    struct Case {
        const char* name;
        QByteArray archive;
        bool emptyStorm;
        QString advice; // "@" stands for the program folder
    };
    const QString bnls = QStringLiteral("turn on Use BNLS in the profile, then connect again.");
    const Case cases[] = {
        {"unreadable hash file", "ver-IX86-1.mpq", true,
         "[Hash] Not reconnecting: @/star/storm.dll: empty file. Check the hash files, or " + bnls},
        {"unknown archive", "odd-archive.mpq", false,
         "[Hash] Not reconnecting: to answer this server's version check, " + bnls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        setUpProduct(fresh, "RATS");
        if (c.emptyStorm) fresh.writeFile("star/storm.dll", QByteArray());
        fresh->connection().Connect();
        MemoryConnection& s = fresh.socket("sckBnet");
        s.accept();
        s.deliver(bnetMessage(0x50, dword(0) + dword(1) + dword(0) + QByteArray(8, '\0') +
                                        c.archive + '\0' + BnetTestServer::kFormula + '\0'));
        QString advice = c.advice;
        advice.replace('@', fresh.dir());
        EXPECT_EQ(chatTexts(fresh).last(), advice);
        EXPECT_EQ(colorOf(fresh, advice), Color::Orange);
        EXPECT_FALSE(s.isConnected());
        EXPECT_FALSE(s.written().contains("\xFF\x51"));
        fresh.timers().advance(30 * kMinute);
        EXPECT_EQ(s.connectCount(), 1);
        // The owner's own Connect still tries.
        fresh->connection().Connect();
        EXPECT_EQ(s.connectCount(), 2);
    }
}

TEST_F(LogonMemoryTest, LogonResultTables) {
    struct Case {
        int id;
        std::uint32_t result;
        const char* text;
        Rgb color;
        bool closes;
    };
    const Case cases[] = {
        {0x3A, 3, "BNET: Unknown account logon error!", Color::Orange, false},
        {0x3D, 2, "BNET: Cannot create account - username contains invalid characters.",
         Color::Orange, true},
        {0x3D, 4, "BNET: Cannot create account - account already exists.", Color::Orange, true},
        {0x3D, 6, "BNET: Cannot create account - username is too short.", Color::Orange, true},
        {0x3D, 9, "BNET: Cannot create account - unknown account creation result.", Color::Orange,
         true},
        {0x52, 8, "BNET: Cannot create account: userame contains an illegal character.",
         Color::Orange, true},
        {0x52, 11, "BNET: Cannot create account: username contains adjacent punctuation.",
         Color::Orange, true},
        {0x52, 99, "BNET: Failed to Create Account.", Color::White, true},
        {0x53, 5, "BNET: Login failed, account requires upgrade from OLS to NLS.", Color::Orange,
         true},
        {0x53, 7, "BNET: Unknown logon status response.", Color::White, false},
        {0x54, 1, "BNET: Logon failed!", Color::Orange, true},
        {0x54, 15, "BNET: Your account has been closed (banned).", Color::Orange, true},
        {0x54, 3, "BNET: Unknown logon response code.", Color::White, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestBot fresh;
        setUpProduct(fresh, "RATS");
        fresh->connection().Connect();
        MemoryConnection& s = fresh.socket("sckBnet");
        s.accept();
        s.deliver(bnetMessage(c.id, dword(c.result) + QByteArray("name#1\0", 7)));
        EXPECT_EQ(colorOf(fresh, c.text), c.color);
        EXPECT_EQ(s.isConnected(), !c.closes);
    }
}

TEST_F(LogonMemoryTest, BadInputIsReportedAndNeverFatal) {
    start();
    // Unknown id: debug log and chat view.
    deliver(0x99, "abc");
    EXPECT_TRUE(bot.readFile("debug.txt").contains("BNET: Unknown packet ID:99"));
    EXPECT_EQ(colorOf(bot, "BNET: Unknown packet ID:99"), Color::Orange);
    // A ladder record nobody asked for is reported the same way.
    deliver(0x44, QByteArray(1, '\x04') + dword(77));
    EXPECT_TRUE(shown("BNET: Unknown packet ID:44"));
    deliver(0x44, QByteArray(1, '\x09'));
    expectInOrder(bot, {"Unhandled Warcraft III command.", "BNET: Unknown packet ID:44"});
    bot->dispatcher().dispatch(QByteArray("\x01\x02\x03\x04", 4), 4);
    EXPECT_TRUE(shown("Error: Invalid Battle.Net packet received, ignoring..."));

    // Truncated replies at each step.
    const std::pair<int, QByteArray> truncated[] = {
        {0x50, dword(0) + dword(1)},
        {0x51, QByteArray(2, '\0')},
        {0x3A, QByteArray(3, '\0')},
        {0x3D, QByteArray()},
        {0x53, dword(0) + QByteArray(40, '\0')},
        {0x54, QByteArray(1, '\0')},
        {0x52, QByteArray()},
        {0x25, QByteArray(2, '\0')},
        {0x0A, QByteArray("name", 4)},
        {0x19, dword(0) + "text"},
    };
    for (const auto& [id, body] : truncated) {
        SCOPED_TRACE(id);
        const QString before = bot.readFile("debug.txt");
        deliver(id, body);
        EXPECT_TRUE(sock().isConnected());
        EXPECT_GT(bot.readFile("debug.txt").size(), before.size());
        sock().takeWritten();
        deliver(0x25, dword(42)); // still running
        EXPECT_EQ(sock().takeWritten(), bnetMessage(0x25, dword(42)));
    }
    EXPECT_TRUE(shown("Error #-2147220303: Trying to read past end of packet."));
    EXPECT_EQ(colorOf(bot, "Error #-2147220303"), Color::Orange);
}

TEST_F(LogonMemoryTest, OversizedRepliesAreReadAsFarAsNeeded) {
    start();
    deliver(0x50, challenge() + QByteArray(128, '\0') + QByteArray(300, 'z'));
    EXPECT_TRUE(sock().takeWritten().startsWith(QByteArray("\xFF\x51", 2)));
    deliver(0x51, dword(0) + QByteArray(500, 'q'));
    EXPECT_TRUE(shown("BNET: Version and CD-key check passed!"));
    EXPECT_FALSE(shown("Unknown packet"));
}

TEST_F(LogonMemoryTest, InvitationListingAndMessageBox) {
    start();
    deliver(0x63, QByteArray(8, '\0') + QByteArray("\xC0\xA8\x01\x02", 4) +
                      QByteArray("\xE0\x17", 2) + QByteArray("\x02", 1) +
                      QByteArray("alpha\0beta\0", 11));
    EXPECT_TRUE(shown("192.168.1.2:6112 is inviting 2 users: alpha, beta"));
    EXPECT_EQ(colorOf(bot, "alpha"), Color::Magenta);
    deliver(0x19, dword(0) + QByteArray("Body\0Title\0", 11));
    EXPECT_TRUE(shown("BNET [Message Box]: Title: Body"));
}

} // namespace
