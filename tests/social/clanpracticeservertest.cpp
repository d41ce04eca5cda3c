/*
 * Runs a bot and a chat server in one process and checks what the bot makes of the clan messages
 * it gets. The fixture starts the server, points the Battle.net port at it and fills the world
 * before the test calls Connect(). Answers arrive through the event loop, so the test polls for
 * each result before it goes on. The steps build on one another: the clan must be loaded before
 * the promotion, and the promotion must be seen before the access is checked.
 */
#include "net/nettesthelpers.h"

#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "net/tcpconnection.h"
#include "social/clan.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/practiceclan.h"

#include <QTest>
#include <gtest/gtest.h>

// A Warcraft III bot on real sockets in the practice server's world: it sees its clan,
// promotes a member by command, and the new rank reaches the user database.

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::PracticeClan;


class ClanOnPracticeServer : public ::testing::Test {
protected:
    ClanOnPracticeServer() {
        // EXPECT is used because ASSERT macros contain a return statement that a constructor
        // cannot hold. The port is read after listen() has bound the socket.
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        connections.redirect(TCPConnection::kBnetPort, server.port());
        world.setClan(std::make_unique<PracticeClan>(
            "Tarw", QList<PracticeClan::Member>{{"Sam", 3}, {"Gil", 2}, {"Pip", 1}},
            "Practice hard."));
        setUpWarcraft3Profile(bot);
        bot->settings().AutoClanRank = true;
        bot->settings().ClanRankChange = true;
    }

    // Processes Qt events between polls, so socket traffic continues during the wait. Returns
    // false on timeout.
    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, kWaitMs);
    }
    std::string view() const { return chatTexts(bot).join('\n').toStdString(); }
    // Gives -1 while there is no clan object, which keeps that case apart from the real rank 0.
    int rankOf(const QString& name) {
        const War3Parse* clan = bot->clan().parse();
        return clan ? clan->cl().find(name).rank : -1;
    }
    void console(const QString& line) {
        bot->commands().DispatchCommand(line, bot->botName(), true, false, false, false);
    }

    // Declaration order matters: the server is built on the world and the bot holds a pointer to
    // the factory, so the bot is destroyed first.
    ChatWorld world;
    ChatServer server{world};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

} // namespace

TEST_F(ClanOnPracticeServer, SeesItsClanAndAPromotionReachesTheUserDatabase) {
    bot->connection().Connect();
    ASSERT_TRUE(waitFor([&] {
        const War3Parse* clan = bot->clan().parse();
        // Three members were set up above; the bot itself makes four.
        return clan && clan->cl().Count() == 4;
    })) << view();
    EXPECT_TRUE(bot->clan().tabEnabled());
    EXPECT_TRUE(chatTexts(bot).contains("[Clan] You are a Chieftan in Clan Tarw.")) << view();
    EXPECT_TRUE(chatTexts(bot).contains("[Clan] Your clan has 4 members.")) << view();
    EXPECT_EQ(bot->users().GetAccess("Gil"), 40); // a grunt

    console("/crank Gil shaman");
    ASSERT_TRUE(waitFor([&] { return rankOf("Gil") == 3; })) << view();
    EXPECT_TRUE(chatTexts(bot).contains("[Clan] Gil was successfully promoted!")) << view();
    console("/rf");
    ASSERT_TRUE(waitFor([&] { return bot->users().GetAccess("Gil") == 80; })) << view();

    console("/motd");
    ASSERT_TRUE(waitFor([&] { return chatTexts(bot).contains("[Clan] MOTD: Practice hard."); }))
        << view();
    for (const QString& line : chatTexts(bot))
        EXPECT_FALSE(line.contains("Unknown packet")) << line.toStdString();

    // Leaving drops the clan object and the tab.
    console("/disconnect");
    // Checked without waiting, so the command must have dropped the clan by the time it returns.
    EXPECT_EQ(bot->clan().parse(), nullptr);
    EXPECT_FALSE(bot->clan().tabEnabled());
}
