#include "net/tcpconnection.h"
#include "channel/sendqueue.h"
#include "net/packet.h"
#include "nettesthelpers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using ::testing::PrintToString;

namespace {

class TransportTest : public ::testing::Test {
protected:
    TransportTest() { setUpLocalHashingProfile(bot); }

    TCPConnection& net() { return bot->connection(); }
    MemoryConnection& bnet() { return bot.socket(QStringLiteral("sckBnet")); }
    MemoryConnection& bnls() { return bot.socket(QStringLiteral("sckBnls")); }

    // Connects, and clears what the connect wrote and showed.
    void connected() {
        net().Connect();
        bnet().accept();
        bnet().takeWritten();
    }
    bool shown(const QString& text) { return chatTexts(bot).join('\n').contains(text); }
    int bnetConnects() { return bnet().connectCount(); }

    TestBot bot;
};

TEST_F(TransportTest, ConnectSendsProtocolByteThenAuthInfo) {
    QSignalSpy captions(&net(), &TCPConnection::captionChanged);
    net().Connect();
    EXPECT_EQ(net().caption(), QStringLiteral("Tarrow - (Connecting...)"));
    EXPECT_EQ(bnet().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(bnet().port(), 6112);
    bnet().accept();
    EXPECT_EQ(bnet().written(), QByteArray(1, '\x01') + expectedAuthInfo("RATS", 0xD1));
    const QStringList texts = chatTexts(bot);
    EXPECT_EQ(texts, (QStringList{"BNET: Disconnected.", "Attempting to connect...",
                                  "BNET: Connecting (127.0.0.1)...", "BNET: Connected!",
                                  "[Bot] Using hardcoded VerByte (0xD1)"}));
    EXPECT_EQ(colorOf(bot, "BNET: Connected!"), Rgb(0x80FF80));
    EXPECT_EQ(captions.size(), 1);
    EXPECT_EQ(net().values().varHome, QStringLiteral("Op Tarrow"));
    EXPECT_EQ(net().connectStartTime(), bot.clock().tickCount());
}

TEST_F(TransportTest, PingSpoofSendsZeroPingAfterAuthInfo) {
    bot->profile().plug = true;
    net().Connect();
    bnet().accept();
    EXPECT_EQ(bnet().written(), QByteArray(1, '\x01') + expectedAuthInfo("RATS", 0xD1) +
                                    bnetMessage(0x25, QByteArray(4, '\0')));
}

// Each failing check stops the connect with its message (the last lines shown); nothing
// is dialled and the watchdog stays off, so no server ever sees a logon that the bot
// would abandon.
TEST_F(TransportTest, ConnectChecksStopWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(TestBot&)> change;
        QStringList messages;
    };
    const QString ipBan = QStringLiteral(" before connecting to prevent IPBan by Battle.net");
    const QString keyShape = QStringLiteral(". A CD-key is 13 digits, or 16 or 26 letters and "
                                            "digits, without dashes.");
    const auto bnls = [](TestBot& b, const char* product) {
        b->profile().usebnls = true;
        b->profile().product = QString::fromLatin1(product);
    };
    const Case cases[] = {
        {"no cd-key",
         [](TestBot& b) { b->profile().cdkey.clear(); },
         {"Please enter a CD-key" + ipBan}},
        {"no product",
         [](TestBot& b) {
             b->profile().product.clear();
             b->profile().usebnls = true;
         },
         {"Please enter a product" + ipBan}},
        {"no user",
         [](TestBot& b) { b->profile().username.clear(); },
         {"Please enter a username" + ipBan}},
        {"no password",
         [](TestBot& b) { b->profile().password.clear(); },
         {"Please enter a oassword" + ipBan}},
        {"unknown product",
         [](TestBot& b) { b->profile().product = QStringLiteral("XXXX"); },
         {"[XXXX] Invalid product...", "Please choose a product in the profile" + ipBan}},
        {"unknown product with BNLS",
         [&](TestBot& b) { bnls(b, "XXXX"); },
         {"[XXXX] Invalid product...", "Please choose a product in the profile" + ipBan}},
        {"missing hash files",
         [](TestBot& b) {
             QFile::remove(b.path("star/storm.dll"));
             QFile::remove(b.path("star/battle.snp"));
         },
         {"The following hash files are missing: storm.dll battle.snp. Use BNLS or obtain the "
          "required files and place them in the correct folder.",
          "[Hash] Their folder is " + QDir::toNativeSeparators(QStringLiteral("@/star")) + '.'}},
        {"key with dashes",
         [](TestBot& b) { b->profile().cdkey = QStringLiteral("1234-56789-0123"); },
         {"Failed to decode the CDKey.",
          "Please correct the CD-key in the profile" + ipBan + keyShape}},
        {"key with a wrong check digit",
         [](TestBot& b) { b->profile().cdkey = QStringLiteral("1234567890124"); },
         {"CDKey is not valid.", "Please correct the CD-key in the profile" + ipBan + keyShape}},
        {"bad key with BNLS",
         [&](TestBot& b) {
             bnls(b, "RATS");
             b->profile().cdkey = QStringLiteral("not a key");
         },
         {"Failed to decode the CDKey.",
          "Please correct the CD-key in the profile" + ipBan + keyShape}},
        {"expansion without its key",
         [&](TestBot& b) {
             bnls(b, "PX3W");
             b->profile().cdkey = QStringLiteral("8we6z47zc2krpd8kkp28kbt8p8");
         },
         {"Failed to decode the expansion CDKey.",
          "Please enter an expansion CD-key in the profile" + ipBan}},
        {"expansion key not valid",
         [&](TestBot& b) {
             bnls(b, "PX2D");
             b->profile().cdkey = QStringLiteral("29NWCT26MFKBTCZC");
             b->profile().expkey = QStringLiteral("G2JPFTBMMKV7MBNB");
         },
         {"Expansion CDKey is not valid.",
          "Please correct the expansion CD-key in the profile" + ipBan + keyShape}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        setUpLocalHashingProfile(fresh);
        c.change(fresh);
        fresh->connection().Connect();
        QStringList expected = c.messages;
        expected.replaceInStrings(QStringLiteral("@"), fresh.dir());
        const QStringList texts = chatTexts(fresh);
        EXPECT_EQ(texts.mid(texts.size() - expected.size()), expected);
        EXPECT_EQ(fresh.socket("sckBnet").connectCount(), 0);
        EXPECT_EQ(fresh.socket("sckBnls").connectCount(), 0);
        EXPECT_FALSE(fresh->connection().timReconnect().isActive());
    }
}

// The messages name the profile file that holds the value to change; once it is
// changed, the owner's Connect goes ahead.
TEST_F(TransportTest, ConnectGoesAheadOnceTheProfileIsFixed) {
    bot.writeFile("profiles/Main.ini", "[Config]\r\nusername=tarrow\r\npassword=secret\r\n"
                                       "cdkey=123456789012\r\nproduct=RATS\r\nserver=127.0.0.1\r\n"
                                       "usebnls=False\r\n");
    bot->profiles().LoadProfile(QStringLiteral("Main.ini"));
    net().Connect();
    EXPECT_EQ(chatTexts(bot).last(),
              QStringLiteral("Please correct the CD-key in the profile (profiles/Main.ini) before "
                             "connecting to prevent IPBan by Battle.net. A CD-key is 13 digits, "
                             "or 16 or 26 letters and digits, without dashes."));
    bot.timers().advance(3600 * 1000);
    EXPECT_EQ(bnetConnects(), 0);

    bot->profile().cdkey = QStringLiteral("1234567890123");
    net().Connect();
    EXPECT_EQ(bnetConnects(), 1);
    EXPECT_TRUE(net().timReconnect().isActive());
}

TEST_F(TransportTest, EmptyPasswordStopsAfterTheOtherValuesWereCopied) {
    bot->profile().password.clear();
    net().Connect();
    EXPECT_EQ(net().values().varCDkey, QStringLiteral("1234567890123"));
    EXPECT_EQ(net().values().varProduct, QStringLiteral("RATS"));
    EXPECT_EQ(net().values().varUser, QStringLiteral("tarrow"));
    EXPECT_TRUE(net().values().varServer.isEmpty());
}

TEST_F(TransportTest, HashFilesAreFoundWhateverTheirLetterCase) {
    TestBot fresh;
    setUpLocalHashingProfile(fresh);
    fresh->profile().product = QStringLiteral("PX3W");
    fresh->profile().cdkey = fresh->profile().expkey = QStringLiteral("8we6z47zc2krpd8kkp28kbt8p8");
    for (const char* file : {"WAR3/War3.exe", "WAR3/storm.DLL", "WAR3/game.dll"})
        fresh.writeFile(QString::fromLatin1(file), "x");
    fresh->connection().Connect();
    EXPECT_EQ(fresh.socket("sckBnet").connectCount(), 1);
}

TEST_F(TransportTest, WithBnlsTheBnlsConnectionComesFirst) {
    bot->profile().usebnls = true;
    QFile::remove(bot.path("star/storm.dll")); // not needed with BNLS
    net().Connect();
    EXPECT_EQ(bnls().host(), QStringLiteral("bnls.example.org"));
    EXPECT_EQ(bnls().port(), 9367);
    EXPECT_EQ(bnetConnects(), 0);
    EXPECT_TRUE(shown("BNLS: Connecting (bnls.example.org)..."));
    bnls().accept();
    EXPECT_TRUE(shown("BNLS: Connected!"));
    EXPECT_EQ(bnetConnects(), 1);
    EXPECT_EQ(net().timReconnect().interval(), 20000);
    EXPECT_TRUE(net().timReconnect().isActive());
}

// Error number, what is shown after the socket error line, and the minutes until the
// reconnect.
TEST_F(TransportTest, ReconnectDelaysFollowTheSocketError) {
    const QString hint = QStringLiteral("Make sure you are spelling the server name correctly or "
                                        "try using an IP address instead of the hostname. ");
    struct Case {
        int error;
        QString shownAfter; // empty: nothing
        int minutes;        // 0: one second
    };
    const Case cases[] = {
        {10049, hint + "Reconnecting in 1 hour...", 60},
        {10065, QStringLiteral("Reconnecting in 1 minute..."), 1},
        {11001, hint + "Reconnecting in 30 minutes...", 30},
        {11004, hint + "Reconnecting in 10 minutes...", 10},
        {10061, QString(), 0},
        {10054, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TestBot fresh;
        setUpLocalHashingProfile(fresh);
        TCPConnection& net = fresh->connection();
        MemoryConnection& bnet = fresh.socket("sckBnet");
        net.Connect();
        bnet.fail(c.error, QStringLiteral("Something went wrong"));
        QStringList texts = chatTexts(fresh);
        const int errorLine = int(texts.indexOf("[BNET] Socket error #" + QString::number(c.error) +
                                                ": Something went wrong"));
        ASSERT_GE(errorLine, 0);
        const QStringList after = texts.mid(errorLine + 1);
        EXPECT_EQ(after, c.shownAfter.isEmpty() ? QStringList() : QStringList{c.shownAfter});
        if (!c.shownAfter.isEmpty()) {
            EXPECT_EQ(colorOf(fresh, "Reconnecting in"), Color::Red);
        }
        EXPECT_EQ(net.caption(), QStringLiteral("Tarrow - (Disconnected)"));

        const std::int64_t delay = c.minutes == 0 ? 1000 : c.minutes * 60000LL;
        fresh.timers().advance(delay - 1);
        EXPECT_EQ(bnet.connectCount(), 1);
        fresh.timers().advance(1);
        EXPECT_EQ(bnet.connectCount(), 2);
        texts = chatTexts(fresh);
        ASSERT_GE(texts.size(), 4);
        EXPECT_EQ(texts.at(texts.size() - 4), QStringLiteral("Attempting to reconnect..."));
        EXPECT_EQ(net.timReconnect().interval(), 20000);
    }
}

TEST_F(TransportTest, TwoResetsInARowRetryOnceThenWaitFiveMinutes) {
    net().Connect();
    bnet().fail(10054, QStringLiteral("Connection reset"));
    EXPECT_TRUE(net().ipBanned());
    EXPECT_FALSE(shown("IPbanned"));
    bot.timers().advance(1000);
    ASSERT_EQ(bnetConnects(), 2);

    bnet().fail(10054, QStringLiteral("Connection reset"));
    EXPECT_EQ(
        chatTexts(bot).at(
            chatTexts(bot).indexOf("[BNET] Socket error #10054: Connection reset", 5) + 1),
        QStringLiteral("Error #10053/10054 most likly means you are IPbanned. Reconnecting in "
                       "5 minutes..."));
    EXPECT_EQ(colorOf(bot, "most likly"), Color::White);
    bot.timers().advance(5 * 60000 - 1);
    EXPECT_EQ(bnetConnects(), 2);
    bot.timers().advance(1);
    EXPECT_EQ(bnetConnects(), 3);
}

TEST_F(TransportTest, DataBetweenResetsClearsTheSuspicion) {
    connected();
    bnet().fail(10053, QStringLiteral("aborted"));
    bot.timers().advance(1000);
    bnet().accept();
    bnet().deliver(bnetMessage(0x25, "abcd"));
    EXPECT_FALSE(net().ipBanned());
    bnet().fail(10053, QStringLiteral("aborted"));
    EXPECT_FALSE(shown("IPbanned"));
    bot.timers().advance(1000);
    EXPECT_EQ(bnetConnects(), 3);
}

TEST_F(TransportTest, FloodNoticeThenResetWaitsFiveMinutesAtOnce) {
    connected();
    net().setIpBanned(true); // as the logon's flood notice does
    bnet().fail(10054, QStringLiteral("reset"));
    EXPECT_TRUE(shown("Reconnecting in 5 minutes..."));
    bot.timers().advance(60000 * 5 - 1);
    EXPECT_EQ(bnetConnects(), 1);
}

TEST_F(TransportTest, PeerCloseLeavesTheWatchdogToReconnect) {
    QSignalSpy cleared(&net(), &TCPConnection::channelListCleared);
    QSignalSpy label(&net(), &TCPConnection::channelLabelChanged);
    connected();
    net().setOnline(true);
    bot.timers().advance(10000);
    bnet().closeFromPeer();
    EXPECT_EQ(chatTexts(bot).at(chatTexts(bot).size() - 1), QStringLiteral("BNET: Disconnected."));
    EXPECT_EQ(net().caption(), QStringLiteral("Tarrow - (Disconnected)"));
    EXPECT_FALSE(net().online());
    EXPECT_EQ(cleared.size(), 1);
    ASSERT_EQ(label.size(), 1);
    EXPECT_EQ(label.at(0).at(0).toString(), QStringLiteral("Tarrow"));
    bot.timers().advance(10000); // 20 s after the connect
    EXPECT_EQ(bnetConnects(), 2);
}

TEST_F(TransportTest, WatchdogRestartsAConnectThatHangs) {
    net().Connect(); // never accepted
    bot.timers().advance(19999);
    EXPECT_EQ(bnetConnects(), 1);
    bot.timers().advance(1);
    EXPECT_EQ(bnetConnects(), 2);
    EXPECT_TRUE(shown("Attempting to reconnect..."));
}

TEST_F(TransportTest, KeyInUseRetriesAfterTenMinutes) {
    connected();
    net().KeyInUse();
    bnet().close(); // the logon closes the connection
    bot.timers().advance(10 * 60000 - 1);
    EXPECT_EQ(bnetConnects(), 1);
    bot.timers().advance(1);
    EXPECT_EQ(bnetConnects(), 2);
}

TEST_F(TransportTest, DisconnectCommandStopsReconnecting) {
    QSignalSpy shaman(&net(), &TCPConnection::aboutToDisconnectByCommand);
    QSignalSpy friends(&net(), &TCPConnection::friendsCleared);
    connected();
    net().setLoggedOn(true);
    net().disconnectCommand();
    EXPECT_EQ(chatTexts(bot).last(), QStringLiteral("BNET: Disconnected. (Command)"));
    EXPECT_EQ(colorOf(bot, "(Command)"), Color::Orange);
    EXPECT_EQ(bnet().state(), Connection::State::Closed);
    EXPECT_FALSE(net().loggedOn());
    EXPECT_EQ(shaman.size(), 1);
    EXPECT_GE(friends.size(), 1);
    EXPECT_EQ(net().caption(), QStringLiteral("Tarrow - (Disconnected)"));
    bot.timers().advance(3600 * 1000);
    EXPECT_EQ(bnetConnects(), 1);
}

TEST_F(TransportTest, BnlsErrorsRetryAfterAHundredMilliseconds) {
    bot->profile().usebnls = true;
    net().Connect();
    bnls().fail(11004, QStringLiteral("No data"));
    EXPECT_TRUE(shown("[BNLS] Connection error #11004: No data"));
    EXPECT_TRUE(shown("This is a DNS Error. Cannot translate the hostname to an IP address.  Make "
                      "sure you are connected to the Internet or try using IP addresses instead "
                      "of hostnames."));
    bot.timers().advance(99);
    EXPECT_EQ(bnls().connectCount(), 1);
    bot.timers().advance(1);
    EXPECT_EQ(bnls().connectCount(), 2);
}

TEST_F(TransportTest, BnlsCloseIsSilentOnlyWhileBattleNetIsUp) {
    bot->profile().usebnls = true;
    net().Connect();
    bnls().accept();
    bnet().accept();
    bnls().closeFromPeer();
    EXPECT_FALSE(shown("BNLS:  Closed"));
    bnls().connectToHost("h", 1);
    bnls().accept();
    bnet().close();
    bnls().closeFromPeer();
    EXPECT_TRUE(shown("BNLS:  Closed"));
}

TEST_F(TransportTest, KeepAliveSendsSidNullAndAutosavesOneListPerMinute) {
    struct Case {
        const char* name;
        bool autosave;
        bool lastSeenEnabled;
        QStringList saves;
    };
    const Case cases[] = {
        {"autosave on", true, true, {"users@3", "banlist@4", "safelist@5", "lastseen@6"}},
        {"last-seen off", true, false, {"users@3", "banlist@4", "safelist@5"}},
        {"autosave off", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        setUpLocalHashingProfile(fresh);
        fresh->settings().Autosave = c.autosave;
        fresh->settings().Enabled = c.lastSeenEnabled;
        TCPConnection& net = fresh->connection();
        QStringList saves;
        const auto saver = [&](const char* name) {
            return [&saves, &net, &fresh, name] {
                EXPECT_TRUE(fresh->lifecycle().quietSave());
                saves.append(QString::fromLatin1(name) + '@' +
                             QString::number(net.keepAliveCount() == 0 ? 6 : net.keepAliveCount()));
            };
        };
        fresh->lifecycle().setSaver(Lifecycle::SaveStep::Users, saver("users"));
        fresh->lifecycle().setSaver(Lifecycle::SaveStep::Banlist, saver("banlist"));
        fresh->lifecycle().setSaver(Lifecycle::SaveStep::Safelist, saver("safelist"));
        fresh->lifecycle().setSaver(Lifecycle::SaveStep::LastSeen, saver("lastseen"));
        QSignalSpy cycles(&net, &TCPConnection::keepAliveCycleCompleted);
        net.Connect();
        fresh.socket("sckBnet").accept();
        fresh.socket("sckBnet").takeWritten();

        fresh.timers().advance(59999);
        EXPECT_TRUE(fresh.socket("sckBnet").written().isEmpty());
        fresh.timers().advance(1);
        EXPECT_EQ(fresh.socket("sckBnet").takeWritten(), bnetMessage(0x00));
        fresh.timers().advance(5 * 60000);
        EXPECT_EQ(fresh.socket("sckBnet").takeWritten(), bnetMessage(0x00).repeated(5));
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(cycles.size(), 1);
        EXPECT_EQ(net.keepAliveCount(), 0);
        EXPECT_FALSE(fresh->lifecycle().quietSave());
    }
}

// A server that answers every SID_NULL (as the emulators do) must not start an endless
// exchange: its answer to the keep-alive, or to the bot's own answer, goes unanswered.
TEST_F(TransportTest, ServerNullIsAnsweredUnlessTheBotJustSentOne) {
    connected();
    bnet().deliver(bnetMessage(0x00));
    EXPECT_EQ(bnet().takeWritten(), bnetMessage(0x00)); // the server's own keep-alive
    bnet().deliver(bnetMessage(0x00));
    EXPECT_TRUE(bnet().takeWritten().isEmpty()); // its echo of that answer

    bot.timers().advance(60000);
    EXPECT_EQ(bnet().takeWritten(), bnetMessage(0x00)); // the bot's keep-alive
    bot.timers().advance(TCPConnection::kNullAnswerGapMs - 1);
    bnet().deliver(bnetMessage(0x00));
    EXPECT_TRUE(bnet().takeWritten().isEmpty());
    bot.timers().advance(1);
    bnet().deliver(bnetMessage(0x00));
    EXPECT_EQ(bnet().takeWritten(), bnetMessage(0x00));

    // A new connection starts with nothing sent.
    net().Disconnect();
    connected();
    bnet().deliver(bnetMessage(0x00));
    EXPECT_EQ(bnet().takeWritten(), bnetMessage(0x00));
}

TEST_F(TransportTest, KeepAliveWritesNothingWhileDisconnected) {
    bot.timers().advance(60000);
    EXPECT_EQ(net().keepAliveCount(), 1);
    EXPECT_TRUE(bnet().written().isEmpty());
    EXPECT_TRUE(net().packetBuffer().body().isEmpty());
}

// The sixth keep-alive charges the flood model as a ten-character line: 10 + 185 units
// on an empty budget, which then drain at one unit per 14 ms.
TEST_F(TransportTest, EverySixthKeepAliveChargesTheFloodModel) {
    connected();
    FloodModel& flood = bot->queue().flood();
    bot.timers().advance(5 * 60000);
    EXPECT_EQ(flood.budget(), 0);
    bot.timers().advance(60000);
    EXPECT_EQ(flood.budget(), 195);
    bot.timers().advance(6 * 60000);
    EXPECT_EQ(flood.budget(), 195); // drained in between, charged again
}

// Receiving ---

TEST_F(TransportTest, MessagesReachTheHandlerWhole) {
    QList<QByteArray> handled;
    net().setMessageHandler([&](const QByteArray& m, int length) {
        EXPECT_EQ(length, m.size());
        handled.append(m);
    });
    connected();
    const QByteArray a = bnetMessage(0x0F, QByteArray(40, 'a'));
    const QByteArray b = bnetMessage(0x0A, "name");
    bnet().deliver(a + b.left(3));
    EXPECT_EQ(handled, QList<QByteArray>{a});
    bnet().deliver(b.mid(3));
    EXPECT_EQ(handled, (QList<QByteArray>{a, b}));
}

TEST_F(TransportTest, UnrecognisedMessagesAreDumpedByDefault) {
    connected();
    bnet().deliver(bnetMessage(0x7E, "xy") + QByteArray("\x01\x0F\x06\x00zz", 6));
    const QStringList texts = chatTexts(bot);
    EXPECT_TRUE(texts.contains("BNET: Unknown packet ID:7E"));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("0000:  FF 7E 06 00 78 79").leftJustified(7 + 48 + 2) +
                       QChar(0xFF) + "~\x06.xy.........."))
        << PrintToString(texts);
    EXPECT_EQ(texts.last(),
              QStringLiteral("Error: Invalid Battle.Net packet received, ignoring..."));
    const QByteArray debug = bot.readFile("debug.txt");
    EXPECT_TRUE(debug.contains("BNET: Unknown packet ID:7E"));
    EXPECT_TRUE(debug.contains("0000:  FF 7E 06 00 78 79"));
}

TEST_F(TransportTest, HandlerErrorsAreCaughtAndTheNextMessageHandled) {
    int handled = 0;
    net().setMessageHandler([&](const QByteArray& m, int) {
        ++handled;
        Packet p;
        p.SetData(m);
        p.RaiseOverflowErrors = true;
        p.Skip(4);
        p.GetDWORD();
    });
    connected();
    bnet().deliver(bnetMessage(0x7F, "ab") + bnetMessage(0x7F, "abcd"));
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(shown("Error #-2147220303: Trying to read past end of packet."));
    EXPECT_TRUE(bot.readFile("debug.txt").contains("0000:  FF 7F 06 00 61 62"));
}

TEST_F(TransportTest, LengthBelowFourDropsTheConnection) {
    int handled = 0;
    net().setMessageHandler([&](const QByteArray&, int) { ++handled; });
    connected();
    bnet().deliver(bnetMessage(0x25, "abcd") + QByteArray("\xFF\x0F\x02\x00garbage", 11));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(shown("BNET: Invalid message length (2) received; the connection is dropped."));
    EXPECT_EQ(bnet().state(), Connection::State::Closed);
    EXPECT_TRUE(net().receiveBuffer().isEmpty());
    EXPECT_EQ(net().caption(), QStringLiteral("Tarrow - (Disconnected)"));
    bot.timers().advance(20000);
    EXPECT_EQ(bnetConnects(), 2); // the watchdog starts over
}

TEST_F(TransportTest, CloseInTheMiddleOfAMessageSaysSoAndStartsClean) {
    int handled = 0;
    net().setMessageHandler([&](const QByteArray&, int) { ++handled; });
    connected();
    bnet().deliver(bnetMessage(0x0F, QByteArray(100, 'x')).left(50));
    bnet().closeFromPeer();
    EXPECT_TRUE(shown("BNET: The connection closed in the middle of a message; 50 bytes received "
                      "of it were dropped."));
    bot.timers().advance(20000);
    bnet().accept();
    bnet().deliver(bnetMessage(0x25, "abcd"));
    EXPECT_EQ(handled, 1);
}

TEST_F(TransportTest, HandlerThatClosesTheConnectionStopsTheRest) {
    int handled = 0;
    net().setMessageHandler([&](const QByteArray&, int) {
        ++handled;
        net().sckBnet().close();
        net().stopReconnecting();
    });
    connected();
    bnet().deliver(bnetMessage(0x51, "abcd") + bnetMessage(0x0F, "abcd"));
    EXPECT_EQ(handled, 1);
}

// Proxy ---

class ProxyTest : public TransportTest {
protected:
    ProxyTest() {
        bot->settings().UseProxy = true;
        bot->settings().Proxy = QStringLiteral("proxy.example.org");
        bot->settings().ProxyPort = 1081;
        bot->profile().server = QStringLiteral("192.0.2.33");
    }
    static QByteArray socksReply(int code) {
        return QByteArray("\x00", 1) + char(code) + QByteArray(6, '\x07');
    }
};

TEST_F(ProxyTest, RequestBytesAreExact) {
    net().Connect();
    EXPECT_EQ(bnet().host(), QStringLiteral("proxy.example.org"));
    EXPECT_EQ(bnet().port(), 1081);
    EXPECT_TRUE(shown("SOCK: Connecting (proxy.example.org:1081)..."));
    bnet().accept();
    EXPECT_EQ(bnet().written(), QByteArray("\x04\x01\x17\xE0\xC0\x00\x02\x21"
                                           "anonymous\x00",
                                           18));
    EXPECT_TRUE(shown("SOCK: Connected!"));
}

TEST_F(ProxyTest, PortZeroDefaultsTo1080) {
    bot->settings().ProxyPort = 0;
    net().Connect();
    EXPECT_EQ(bnet().port(), 1080);
    const QStringList texts = chatTexts(bot);
    EXPECT_EQ(texts.at(texts.size() - 2),
              QStringLiteral("Proxy port invalid or undefined, defaulting to 1080."));
    EXPECT_EQ(texts.last(), QStringLiteral("SOCK: Connecting (proxy.example.org:1080)..."));
}

TEST_F(ProxyTest, GrantStartsTheLogonAndDropsTheReply) {
    QList<QByteArray> handled;
    net().setMessageHandler([&](const QByteArray& m, int) { handled.append(m); });
    net().Connect();
    bnet().accept();
    bnet().takeWritten();
    bnet().deliver(socksReply(0x5A).left(2));
    EXPECT_TRUE(shown("SOCKS request granted!"));
    EXPECT_EQ(bnet().takeWritten(), QByteArray(1, '\x01') + expectedAuthInfo("RATS", 0xD1));
    // The reply's tail and then Battle.net data, whatever the pieces.
    bnet().deliver(socksReply(0x5A).mid(2, 3));
    bnet().deliver(socksReply(0x5A).mid(5) + bnetMessage(0x25, "abcd"));
    EXPECT_EQ(handled, QList<QByteArray>{bnetMessage(0x25, "abcd")});
    // Later arrivals that happen to start with 00 5A are Battle.net data.
    const QByteArray m = bnetMessage(0x0F, QByteArray("\x00\x5A", 2) + "rest");
    bnet().deliver(m.left(4));
    bnet().deliver(m.mid(4));
    EXPECT_EQ(handled.last(), m);
}

TEST_F(ProxyTest, RejectionsCloseAndStopReconnecting) {
    struct Case {
        int code;
        QString message;
    };
    const Case cases[] = {
        {0x5B, "SOCKS request rejected or failed."},
        {0x5C, "SOCKS request rejected because SOCKS server could not IDENT the client (not a "
               "public server?)."},
        {0x5D, "SOCKS request rejected Because the client program and the IDENT report different "
               "IDs (why are you running a IDENT server?)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestBot fresh;
        setUpLocalHashingProfile(fresh);
        fresh->settings().UseProxy = true;
        fresh->settings().Proxy = QStringLiteral("proxy");
        fresh->settings().ProxyPort = 1080;
        MemoryConnection& bnet = fresh.socket("sckBnet");
        fresh->connection().Connect();
        bnet.accept();
        bnet.deliver(socksReply(c.code));
        EXPECT_EQ(chatTexts(fresh).last(), c.message);
        EXPECT_EQ(colorOf(fresh, c.message.left(20)), Color::Orange);
        EXPECT_EQ(bnet.state(), Connection::State::Closed);
        EXPECT_FALSE(fresh->connection().timReconnect().isActive());
        fresh.timers().advance(3600 * 1000);
        EXPECT_EQ(bnet.connectCount(), 1);
    }
}

TEST_F(ProxyTest, HostNameCannotGoThroughSocks4) {
    bot->profile().server = QStringLiteral("useast.example.net");
    net().Connect();
    bnet().accept();
    EXPECT_TRUE(bnet().written().isEmpty());
    EXPECT_TRUE(shown("must be an IP address"));
    EXPECT_EQ(bnet().state(), Connection::State::Closed);
    EXPECT_FALSE(net().timReconnect().isActive());
}

// Wiring into the life of the process ---

TEST_F(TransportTest, StartUpConnectsWhenTheProfileAsks) {
    bot->profile().autoconnect = true;
    bot->lifecycle().runLoadSequence();
    EXPECT_EQ(bnetConnects(), 1);

    TestBot manual;
    setUpLocalHashingProfile(manual);
    manual->lifecycle().runLoadSequence();
    EXPECT_EQ(manual.socket("sckBnet").connectCount(), 0);
}

TEST_F(TransportTest, QuitClosesWithoutReconnecting) {
    connected();
    bot->lifecycle().Quit();
    EXPECT_EQ(bnet().state(), Connection::State::Closed);
    EXPECT_FALSE(net().timReconnect().isActive());
    EXPECT_EQ(bot.endRequests(), std::vector<int>{0});
}

} // namespace
