#include "net/realmlogon.h"
#include "net/bncs/passwordhash.h"
#include "net/logon.h"
#include "net/tcpconnection.h"
#include "nettesthelpers.h"
#include "support/loopbackconnection.h"
#include "testserver/bnettestserver.h"
#include "testserver/bnlstestserver.h"
#include "testserver/realmtestserver.h"

#include <QTest>
#include <gtest/gtest.h>

using testserver::BnetTestServer;
using testserver::BnlsTestServer;
using testserver::RealmTestServer;

namespace {

constexpr Rgb kLightGreen = 0x80FF80;
constexpr std::uint32_t kClientToken = 0x00112233;
constexpr std::uint32_t kCookie = 0xC00C1E00;
constexpr std::uint32_t kStatus = 0x00000005;
const QByteArray kBlock1(8, '\x31');
const QByteArray kBlock2(48, '\x62');
constexpr std::uint8_t kExpansion = 0x20;

QByteArray digest(const bncs::Digest& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

QByteArray realmList(const QByteArray& title) {
    return dword(0) + dword(1) + dword(1) + title + '\0' + "Realm for tests" + '\0';
}

// A successful SID_LOGONREALMEX reply naming 127.0.0.2:6113.
QByteArray realmTicket(const QByteArray& uniqueName = "tarrow#2") {
    return dword(kCookie) + dword(kStatus) + kBlock1 + QByteArray("\x7F\x00\x00\x02", 4) +
           QByteArray("\x17\xE1", 2) + QByteArray(2, '\0') + kBlock2 + uniqueName + '\0' +
           QByteArray(2, '\0');
}

QByteArray characters(const QList<RealmTestServer::Character>& list) {
    return RealmTestServer::characterList(list, std::uint32_t(list.size()));
}

const QByteArray kEnterChat = bnetMessage(0x0A, QByteArray("tarrow\0\0", 8)) +
                              bnetMessage(0x0B, "VD2D") +
                              bnetMessage(0x0C, dword(2) + QByteArray("Op Tarrow", 10));

// The bot on in-memory sockets, logged on as a Diablo II bot: the test plays
// Battle.net and the realm server message by message.
class RealmMemoryTest : public ::testing::Test {
protected:
    void loggedOn(TestBot& b, const QString& product = "VD2D") {
        setUpLocalHashingProfile(b);
        b->profile().cdkey = kStarKey;
        b->profile().usebnls = true;
        b->profile().product = product;
        b->profile().expkey = b->profile().cdkey;
        b->settings().UseRealm = true;
        b->connection().Connect();
        b.socket("sckBnls").accept();
        MemoryConnection& s = b.socket("sckBnet");
        s.accept();
        b.clock().setTick(kClientToken);
        s.deliver(bnetMessage(0x50, dword(0) + dword(BnetTestServer::kServerToken) + dword(0) +
                                        QByteArray(8, '\0') + "ver.mpq" + '\0' + "A=1" + '\0'));
        s.deliver(bnetMessage(0x3A, dword(0)));
        s.takeWritten();
    }
    // Through the realm logon to the open realm connection; MCP_STARTUP is taken.
    void atRealm(TestBot& b, const QString& product = "VD2D") {
        loggedOn(b, product);
        b.socket("sckBnet").deliver(bnetMessage(0x40, realmList("Tarrow Realm")));
        b.socket("sckBnet").deliver(bnetMessage(0x3E, realmTicket()));
        b.socket("sckMCP").accept();
        b.socket("sckMCP").takeWritten();
    }
    void startupAccepted(TestBot& b, const QString& product = "VD2D") {
        atRealm(b, product);
        b.socket("sckMCP").deliver(wordMessage(0x01, dword(0)));
        b.socket("sckMCP").takeWritten();
    }
    MemoryConnection& bnet() { return bot.socket("sckBnet"); }
    MemoryConnection& mcp() { return bot.socket("sckMCP"); }
    bool shown(const QString& t) { return allText(bot).contains(t); }

    TestBot bot;
};

TEST_F(RealmMemoryTest, MessagesOfTheRealmPath) {
    loggedOn(bot);
    EXPECT_TRUE(shown("BNET: Login passed!"));
    EXPECT_FALSE(shown("Entering chat")) << "the realm comes first";
    EXPECT_TRUE(bot->realm().active());

    bnet().deliver(bnetMessage(0x40, realmList("Tarrow Realm")));
    const bncs::Digest hash =
        bncs::doubleHashPassword("password", kClientToken, BnetTestServer::kServerToken);
    EXPECT_EQ(bnet().takeWritten(),
              bnetMessage(0x3E, dword(kClientToken) + digest(hash) + "Tarrow Realm" + '\0'));
    EXPECT_TRUE(shown("Found realm Tarrow Realm, logging in..."));
    EXPECT_EQ(colorOf(bot, "Found realm Tarrow Realm, "), Color::Green);
    EXPECT_EQ(colorOf(bot, "logging in..."), Color::Yellow);

    bnet().deliver(bnetMessage(0x3E, realmTicket("tarrow#2")));
    EXPECT_EQ(mcp().host(), "127.0.0.2");
    EXPECT_EQ(mcp().port(), 6113);
    EXPECT_EQ(colorOf(bot, "MCP Connecting (127.0.0.2:6113)..."), Color::Cyan);
    EXPECT_EQ(bot->botName(), "tarrow#2");

    mcp().accept();
    EXPECT_EQ(colorOf(bot, "MCP: Connected!"), kLightGreen);
    EXPECT_EQ(mcp().takeWritten(),
              QByteArray(1, '\x01') + wordMessage(0x01, dword(kCookie) + dword(kStatus) + kBlock1 +
                                                            kBlock2 + "tarrow#2" + '\0'));
    EXPECT_EQ(colorOf(bot, "MCP: Sending startup authentication..."), Color::Yellow);

    mcp().deliver(wordMessage(0x01, dword(0)));
    EXPECT_EQ(mcp().takeWritten(), wordMessage(0x19, dword(8)));
    EXPECT_TRUE(shown("MCP: Startup success; requesting character list..."));
    EXPECT_EQ(colorOf(bot, "MCP: Startup success;"), Color::Green);

    mcp().deliver(characters({{"Sorc", RealmTestServer::statstring(75, 0x04 | 0x40)}}));
    EXPECT_EQ(mcp().takeWritten(), wordMessage(0x07, QByteArray("Sorc", 5)));
    EXPECT_TRUE(shown("MCP: 1/1 characters returned: "));
    EXPECT_TRUE(shown("Sorc level 75, Hardcore, Ladder"));
    EXPECT_TRUE(shown("MCP: Logging on as character Sorc..."));
    EXPECT_TRUE(bnet().takeWritten().isEmpty()) << "chat waits for the character logon";

    mcp().deliver(wordMessage(0x07, dword(0)));
    EXPECT_EQ(colorOf(bot, "MCP: Realm logon success!"), Color::Green);
    EXPECT_EQ(bnet().takeWritten(), kEnterChat);
    EXPECT_TRUE(shown("BNET: Entering chat environment..."));
    EXPECT_FALSE(bot->realm().active());
    EXPECT_TRUE(mcp().isConnected()) << "the realm connection stays open";

    // A second reply does not enter chat again.
    mcp().deliver(wordMessage(0x07, dword(0)));
    EXPECT_TRUE(bnet().takeWritten().isEmpty());
}

TEST_F(RealmMemoryTest, WhichProductsTakeTheRealmStep) {
    struct Case {
        const char* product;
        bool useRealm;
        bool realm;
    };
    const Case cases[] = {{"VD2D", false, true},
                          {"VD2D", true, true},
                          {"PX2D", true, true},
                          {"PX2D", false, false},
                          {"RATS", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + (c.useRealm ? " UseRealm" : ""));
        TestBot fresh;
        setUpLocalHashingProfile(fresh);
        fresh->profile().usebnls = true;
        fresh->profile().product = c.product;
        fresh->settings().UseRealm = c.useRealm;
        fresh->connection().Connect();
        fresh.socket("sckBnls").accept();
        MemoryConnection& s = fresh.socket("sckBnet");
        s.accept();
        s.takeWritten();
        s.deliver(bnetMessage(0x3A, dword(0)));
        const QByteArray written = s.takeWritten();
        EXPECT_EQ(written == bnetMessage(0x40), c.realm) << written.toHex().toStdString();
        EXPECT_EQ(chatTexts(fresh).join('\n').contains("Entering chat"), !c.realm);
    }
}

// Every fallback shows its lines and enters chat exactly once.
TEST_F(RealmMemoryTest, FallBacksToChat) {
    struct Case {
        const char* name;
        int step; // 0 Battle.net realm logon reply, 1 startup reply, 2 character logon reply
        QByteArray reply;
        QStringList lines;
        Rgb color;
    };
    const Case cases[] = {
        {"realm unavailable",
         0,
         bnetMessage(0x3E, dword(kCookie) + dword(0x80000001)),
         {"Realm is unavailible.", "Continuing with regular login..."},
         Color::Orange},
        {"realm logon failed",
         0,
         bnetMessage(0x3E, dword(kCookie) + dword(0x80000002)),
         {"Realm logon failed.Continuing with regular login..."},
         Color::Orange},
        {"no Battle.net connection",
         1,
         wordMessage(0x01, dword(12)),
         {"MCP: No Battle.net connection detected."},
         Color::Orange},
        {"key disabled",
         1,
         wordMessage(0x01, dword(126)),
         {"MCP: Your CD-key has been disabled from realm play."},
         Color::Orange},
        {"temporary ban",
         1,
         wordMessage(0x01, dword(127)),
         {"MCP: Temporary IP ban (Your connection has been temporarily restricted from this "
          "realm. Please try to log in at another time.)"},
         Color::Orange},
        {"logon success",
         2,
         wordMessage(0x07, dword(0)),
         {"MCP: Realm logon success!"},
         Color::Green},
        {"player not found",
         2,
         wordMessage(0x07, dword(0x46)),
         {"MCP: Player not found."},
         Color::Orange},
        {"logon failed", 2, wordMessage(0x07, dword(0x7A)), {"MCP: Logon failed."}, Color::Orange},
        {"character expired",
         2,
         wordMessage(0x07, dword(0x7B)),
         {"MCP: Character expired."},
         Color::Orange},
        {"unknown logon result",
         2,
         wordMessage(0x07, dword(9)),
         {"MCP: Unknown MCP_CHARLOGON response."},
         Color::Orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        loggedOn(fresh);
        MemoryConnection& s = fresh.socket("sckBnet");
        s.deliver(bnetMessage(0x40, realmList("Tarrow Realm")));
        if (c.step == 0) {
            s.takeWritten();
            s.deliver(c.reply);
        } else {
            s.deliver(bnetMessage(0x3E, realmTicket()));
            MemoryConnection& m = fresh.socket("sckMCP");
            m.accept();
            if (c.step == 2) {
                m.deliver(wordMessage(0x01, dword(0)));
                m.deliver(characters({{"Amazon", RealmTestServer::statstring(1, 0)}}));
            }
            s.takeWritten();
            m.deliver(c.reply);
        }
        const QStringList texts = chatTexts(fresh);
        const qsizetype at = texts.indexOf(c.lines.first());
        ASSERT_GE(at, 0) << texts.join('\n').toStdString();
        EXPECT_EQ(texts.mid(at, c.lines.size() + 1),
                  c.lines + QStringList{"BNET: Entering chat environment..."});
        EXPECT_EQ(colorOf(fresh, c.lines.first().left(12)), c.color);
        EXPECT_EQ(s.takeWritten(), kEnterChat);
        EXPECT_TRUE(s.isConnected());
    }
}

TEST_F(RealmMemoryTest, UnknownStartupResultDisconnects) {
    atRealm(bot);
    mcp().deliver(wordMessage(0x01, dword(5)));
    EXPECT_EQ(colorOf(bot, "MCP: Unknown MCP_STARTUP response."), Color::Orange);
    EXPECT_FALSE(bnet().isConnected());
    EXPECT_FALSE(mcp().isConnected());
    EXPECT_FALSE(shown("Entering chat"));
}

// The character list: who is chosen, and what is shown.
TEST_F(RealmMemoryTest, ChoosesTheCharacter) {
    const QList<RealmTestServer::Character> three = {
        {"Alpha", RealmTestServer::statstring(12, kExpansion)},
        {"Bravo", RealmTestServer::statstring(30, 0x04 | 0x40)},
        {"Charlie", RealmTestServer::statstring(1, 0)},
    };
    const QList<RealmTestServer::Character> expansionOnly = {
        {"Alpha", RealmTestServer::statstring(12, kExpansion)}};
    const QString defaulting =
        "[Bot] No realm character specified or specified character not found; defaulting to ";
    struct Case {
        const char* name;
        const char* product;
        const char* realmChar;
        QList<RealmTestServer::Character> list;
        QByteArray logonAs; // empty: none, chat follows at once
        QStringList lines;
    };
    const Case cases[] = {
        {"named in another case",
         "VD2D",
         "bRAVO",
         three,
         "Bravo",
         {"MCP: 3/3 characters returned: ", "Alpha level 12, Expansion",
          "Bravo level 30, Hardcore, Ladder", "Charlie level 1",
          "MCP: Logging on as character Bravo..."}},
        {"nothing named: first acceptable",
         "VD2D",
         "",
         three,
         "Bravo",
         {defaulting + "Bravo.", "MCP: Logging on as character Bravo..."}},
        {"named expansion on classic", "VD2D", "alpha", three, "Bravo", {defaulting + "Bravo."}},
        {"named on the expansion",
         "PX2D",
         "charlie",
         three,
         "Charlie",
         {"MCP: Logging on as character Charlie..."}},
        {"not found on the expansion", "PX2D", "nobody", three, "Alpha", {defaulting + "Alpha."}},
        {"only an expansion character on classic",
         "VD2D",
         "alpha",
         expansionOnly,
         "",
         {"[Bot] No realm character specified or specified character not found and no "
          "acceptable character could be found.",
          "BNET: Entering chat environment..."}},
        {"empty list, character named",
         "VD2D",
         "bravo",
         {},
         "",
         {"MCP: No realm characters found.", "BNET: Entering chat environment..."}},
        {"empty list, nothing named",
         "VD2D",
         "",
         {},
         "",
         {"MCP: No realm characters found.", "[Bot] No realm character specified.",
          "BNET: Entering chat environment..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        fresh.writeFile("settings.ini",
                        QByteArray("[Options]\r\nRealmChar=") + c.realmChar + "\r\n");
        startupAccepted(fresh, c.product);
        fresh.socket("sckBnet").takeWritten();
        MemoryConnection& m = fresh.socket("sckMCP");
        m.deliver(characters(c.list));
        const QStringList texts = chatTexts(fresh);
        const qsizetype at = texts.indexOf(c.lines.first());
        ASSERT_GE(at, 0) << texts.join('\n').toStdString();
        EXPECT_EQ(texts.mid(at, c.lines.size()), c.lines);
        if (c.logonAs.isEmpty()) {
            EXPECT_TRUE(m.takeWritten().isEmpty());
            EXPECT_EQ(fresh.socket("sckBnet").takeWritten().left(2), QByteArray("\xFF\x0A", 2));
        } else {
            EXPECT_EQ(m.takeWritten(), wordMessage(0x07, c.logonAs + '\0'));
            EXPECT_TRUE(fresh.socket("sckBnet").takeWritten().isEmpty());
        }
    }
}

TEST_F(RealmMemoryTest, ChosenCharacterKeepsItsOwnLetterCaseAndColours) {
    bot.writeFile("settings.ini", "[Options]\r\nRealmChar=bravo\r\n");
    startupAccepted(bot, "PX2D");
    mcp().deliver(characters({{"Alpha", RealmTestServer::statstring(2, 0)},
                              {"BraVo", RealmTestServer::statstring(9, 0x04 | 0x20 | 0x40)}}));
    EXPECT_EQ(bot->settings().RealmChar, "BraVo");
    const std::pair<const char*, Rgb> pieces[] = {
        {"MCP: 2/2 characters returned: ", Color::Yellow},
        {" level 9", Color::White},
        {", Hardcore", Color::Silver},
        {", Expansion", Color::Silver},
        {", Ladder", Color::Silver},
        {"BraVo", Color::Magenta},
        {"MCP: Logging on as character ", Color::Yellow},
    };
    for (const auto& [text, color] : pieces) {
        SCOPED_TRACE(text);
        EXPECT_EQ(colorOf(bot, text), color);
    }
}

TEST_F(RealmMemoryTest, GameListAndUnknownMessages) {
    startupAccepted(bot);
    const auto game = [](std::uint8_t players, const QByteArray& name, const QByteArray& desc) {
        return wordMessage(0x05, QByteArray(2, '\x01') + dword(3) + char(players) + dword(0) +
                                     name + '\0' + desc + '\0');
    };
    mcp().deliver(game(4, "baal run", "lvl 80+") + game(1, "cows", "") + wordMessage(0x42, "?"));
    const QStringList texts = chatTexts(bot);
    EXPECT_TRUE(texts.contains("baal run (lvl 80+) - 4"));
    EXPECT_TRUE(texts.contains("cows - 1"));
    EXPECT_TRUE(texts.contains("MCP: Unknown packet received!"));
    EXPECT_EQ(colorOf(bot, "lvl 80+"), Color::Yellow);
    EXPECT_EQ(colorOf(bot, " - "), Color::Silver);
    EXPECT_EQ(colorOf(bot, "MCP: Unknown packet received!"), Color::Orange);
}

// Realm replies split over reads, or several in one read, are taken whole and in order.
TEST_F(RealmMemoryTest, RealmStreamIsBuffered) {
    const QByteArray stream = wordMessage(0x01, dword(0)) +
                              characters({{"Sorc", RealmTestServer::statstring(75, 0)}}) +
                              wordMessage(0x07, dword(0));
    for (int cut : {1, 2, 5, 9, 20}) {
        SCOPED_TRACE(cut);
        TestBot fresh;
        atRealm(fresh);
        MemoryConnection& m = fresh.socket("sckMCP");
        fresh.socket("sckBnet").takeWritten();
        m.deliver(stream.left(cut));
        m.deliver(stream.mid(cut));
        EXPECT_EQ(m.takeWritten(),
                  wordMessage(0x19, dword(8)) + wordMessage(0x07, "Sorc" + QByteArray(1, '\0')));
        EXPECT_EQ(fresh.socket("sckBnet").takeWritten(), kEnterChat);
        EXPECT_TRUE(fresh->realm().buffered().isEmpty());
    }
}

// Short or malformed replies at each step: a clear line, chat without the realm, and
// the bot goes on.
TEST_F(RealmMemoryTest, BadRepliesFallBackWithAClearMessage) {
    struct Case {
        const char* name;
        int step; // 0 realm list, 1 realm logon reply, 2 startup, 3 character list, 4 logon
        QByteArray reply;
        const char* text;
    };
    const Case cases[] = {
        {"realm list cut", 0, bnetMessage(0x40, dword(0) + dword(1) + dword(1) + "Tarr"),
         "The realm list from Battle.net is incomplete."},
        {"no realm", 0, bnetMessage(0x40, dword(0) + dword(0)), "Battle.net lists no realm."},
        {"realm logon cut", 1, bnetMessage(0x3E, realmTicket().left(40)),
         "The realm logon reply from Battle.net is incomplete."},
        {"realm logon status only", 1, bnetMessage(0x3E, dword(kCookie)),
         "The realm logon reply from Battle.net is incomplete."},
        {"startup empty", 2, wordMessage(0x01),
         "MCP: The MCP_STARTUP reply is too short (3 bytes)."},
        {"list cut", 3,
         wordMessage(0x19,
                     characters({{"Sorc", RealmTestServer::statstring(75, 0)}}).mid(3).chopped(3)),
         "MCP: The MCP_CHARLIST2 reply is too short"},
        {"list claims more", 3, wordMessage(0x19, QByteArray(2, '\0') + dword(9) + "\x09\x00"),
         "MCP: The MCP_CHARLIST2 reply is too short"},
        {"logon cut", 4, wordMessage(0x07, "\x01\x02"),
         "MCP: The MCP_CHARLOGON reply is too short"},
        {"bad length", 3, QByteArray("\x01\x00\x19\x00", 4),
         "MCP: Invalid message length (1) received; the realm connection is dropped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        loggedOn(fresh);
        MemoryConnection& s = fresh.socket("sckBnet");
        if (c.step == 0) {
            s.deliver(c.reply);
        } else {
            s.deliver(bnetMessage(0x40, realmList("Tarrow Realm")));
            if (c.step == 1) {
                s.deliver(c.reply);
            } else {
                s.deliver(bnetMessage(0x3E, realmTicket()));
                MemoryConnection& m = fresh.socket("sckMCP");
                m.accept();
                if (c.step >= 3) m.deliver(wordMessage(0x01, dword(0)));
                if (c.step == 4)
                    m.deliver(characters({{"Sorc", RealmTestServer::statstring(75, 0)}}));
                s.takeWritten();
                m.deliver(c.reply);
            }
        }
        const QStringList texts = chatTexts(fresh);
        qsizetype at = 0;
        while (at < texts.size() && !texts[at].startsWith(c.text))
            ++at;
        ASSERT_LT(at, texts.size()) << texts.join('\n').toStdString();
        EXPECT_EQ(colorOf(fresh, c.text), Color::Orange);
        EXPECT_EQ(texts.mid(at + 1, 2), (QStringList{"Continuing with regular login...",
                                                     "BNET: Entering chat environment..."}));
        EXPECT_TRUE(s.takeWritten().endsWith(kEnterChat));
        EXPECT_TRUE(s.isConnected());
        // Still running: a ping is answered.
        s.deliver(bnetMessage(0x25, dword(7)));
        EXPECT_EQ(s.takeWritten(), bnetMessage(0x25, dword(7)));
    }
}

TEST_F(RealmMemoryTest, ConnectionErrorShowsItsLineWithoutFallback) {
    loggedOn(bot);
    bnet().deliver(bnetMessage(0x40, realmList("Tarrow Realm")));
    bnet().deliver(bnetMessage(0x3E, realmTicket()));
    bnet().takeWritten();
    mcp().fail(10061, "Connection refused");
    EXPECT_EQ(colorOf(bot, "[MCP] Connection error #10061: Connection refused"), Color::Orange);
    EXPECT_FALSE(mcp().isConnected());
    EXPECT_TRUE(bnet().takeWritten().isEmpty());
}

// Replies longer than their fields are read as far as needed.
TEST_F(RealmMemoryTest, OversizedRepliesAreReadAsFarAsNeeded) {
    const QByteArray junk(200, 'j');
    loggedOn(bot);
    bnet().deliver(bnetMessage(0x40, realmList("Tarrow Realm") + junk));
    bnet().deliver(bnetMessage(0x3E, realmTicket() + junk));
    EXPECT_EQ(mcp().port(), 6113);
    mcp().accept();
    mcp().deliver(wordMessage(0x01, dword(0) + junk));
    mcp().deliver(wordMessage(
        0x19, characters({{"Sorc", RealmTestServer::statstring(75, 0)}}).mid(3) + junk));
    mcp().deliver(wordMessage(0x07, dword(0) + junk));
    EXPECT_TRUE(bnet().takeWritten().endsWith(kEnterChat));
    EXPECT_TRUE(shown("MCP: Realm logon success!"));
    EXPECT_FALSE(shown("too short"));
    EXPECT_FALSE(shown("Unknown"));
}

// Unlike an error of the realm connection, the server closing it in order is an
// answer: the attempt falls back to chat.
TEST_F(RealmMemoryTest, RealmServerClosingFallsBackToChat) {
    startupAccepted(bot);
    bnet().takeWritten();
    mcp().closeFromPeer();
    const QStringList texts = chatTexts(bot);
    EXPECT_EQ(
        texts.mid(texts.size() - 3),
        (QStringList{"MCP: The realm server closed the connection.",
                     "Continuing with regular login...", "BNET: Entering chat environment..."}));
    EXPECT_EQ(bnet().takeWritten(), kEnterChat);
    // Once in chat, a later close says nothing.
    TestBot inChat;
    startupAccepted(inChat);
    MemoryConnection& m = inChat.socket("sckMCP");
    m.deliver(characters({{"Sorc", RealmTestServer::statstring(75, 0)}}));
    m.deliver(wordMessage(0x07, dword(0)));
    const qsizetype lines = chatTexts(inChat).size();
    m.closeFromPeer();
    EXPECT_EQ(chatTexts(inChat).size(), lines);
}

// The bot on real sockets against Battle.net, BNLS and realm test servers.
class RealmLoopbackTest : public ::testing::Test {
protected:
    RealmLoopbackTest() {
        EXPECT_TRUE(bnet.listen());
        EXPECT_TRUE(bnls.listen());
        EXPECT_TRUE(realm.listen());
        bnet.setLogonPlay(true);
        connections.redirect(TCPConnection::kBnetPort, bnet.port());
        connections.redirect(TCPConnection::kBnlsPort, bnls.port());
        BnetTestServer::RealmOffer offer;
        offer.port = realm.port();
        offer.uniqueName = "tarrow#3";
        bnet.setRealm(offer);
        realm.setTicket({offer.cookie, offer.status, offer.block1, offer.block2});
        realm.setCharacters({{"Amazon", RealmTestServer::statstring(20, 0)},
                             {"NecroMan", RealmTestServer::statstring(61, 0x40)},
                             {"Druid", RealmTestServer::statstring(8, kExpansion)}});
        bnet.addAccount("tarrow", "secret");
        setUpLocalHashingProfile(bot);
        bot->profile().cdkey = kStarKey;
        bot->profile().usebnls = true;
        bot->profile().BNLSserver = QStringLiteral("127.0.0.1");
        bot->profile().product = QStringLiteral("VD2D");
    }

    BnetTestServer bnet;
    BnlsTestServer bnls;
    RealmTestServer realm;
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(RealmLoopbackTest, LogsOnWithTheNamedCharacterThenEntersChat) {
    bot.writeFile("settings.ini", "[Options]\r\nRealmChar=necroman\r\n");
    bot->connection().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs))
        << allText(bot).toStdString();
    const QString text = allText(bot);
    qsizetype at = 0;
    for (const char* line : {"BNLS: Version check successful!", "BNET: Login passed!",
                             "Found realm Tarrow Realm, logging in...", "MCP: Connected!",
                             "MCP: Sending startup authentication...",
                             "MCP: Startup success; requesting character list...",
                             "MCP: 3/3 characters returned: ", "NecroMan level 61, Ladder",
                             "MCP: Logging on as character NecroMan...",
                             "MCP: Realm logon success!", "BNET: Entering chat environment..."}) {
        const qsizetype found = text.indexOf(line, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << line << "\n" << text.toStdString();
        at = found;
    }
    EXPECT_EQ(realm.protocolBytes(), QByteArray(1, '\x01'));
    EXPECT_EQ(realm.ticketErrors(), 0);
    EXPECT_EQ(bnet.realmPasswordErrors(), 0);
    EXPECT_EQ(realm.loggedOnAs(), "NecroMan");
    EXPECT_EQ(bot->settings().RealmChar, "NecroMan");
    EXPECT_TRUE(bot->connection().sckMCP().isConnected());
}

TEST_F(RealmLoopbackTest, UnavailableRealmAndRefusedStartupFallBackToChat) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> realmFailure;
        std::optional<std::uint32_t> startup;
        const char* text;
    };
    const Case cases[] = {
        {"realm unavailable", 0x80000001, std::nullopt, "Realm is unavailible."},
        {"startup refused", std::nullopt, 126,
         "MCP: Your CD-key has been disabled from realm play."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BnetTestServer::RealmOffer offer;
        offer.port = realm.port();
        offer.failure = c.realmFailure;
        bnet.setRealm(offer);
        realm.setTicket({offer.cookie, offer.status, offer.block1, offer.block2});
        realm.setStartupResult(c.startup);
        TestBot fresh{&connections};
        setUpLocalHashingProfile(fresh);
        fresh->profile().cdkey = kStarKey;
        fresh->profile().usebnls = true;
        fresh->profile().BNLSserver = QStringLiteral("127.0.0.1");
        fresh->profile().product = QStringLiteral("VD2D");
        fresh->connection().Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->connection().online(); }, kWaitMs))
            << chatTexts(fresh).join('\n').toStdString();
        EXPECT_TRUE(chatTexts(fresh).contains(c.text));
        EXPECT_FALSE(chatTexts(fresh).join('\n').contains("Logging on as character"));
    }
}

} // namespace
