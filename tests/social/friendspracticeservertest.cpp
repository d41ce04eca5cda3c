#include "net/nettesthelpers.h"

#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "net/tcpconnection.h"
#include "social/friendslist.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"

#include <QTest>
#include <gtest/gtest.h>

// The bot on real sockets in the practice server's world: its friends list after the
// logon, and a friend coming online and going offline again.

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::SimulatedUsers;


class FriendsOnPracticeServer : public ::testing::Test {
protected:
    FriendsOnPracticeServer() {
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        connections.redirect(TCPConnection::kBnetPort, server.port());
        world.setFriends({users.name(0), "Farwalker"});
    }

    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, kWaitMs);
    }
    const QList<Friendslist::Row>& rows() { return bot->friendsList().rows(); }
    std::string view() const { return chatTexts(bot).join('\n').toStdString(); }

    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers users{world, kHome, 2, 5};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

} // namespace

TEST_F(FriendsOnPracticeServer, ListAfterLogonFollowsAFriendOnlineAndOffline) {
    const QString friendName = QString::fromUtf8(users.name(0));
    setUpLocalHashingProfile(bot);
    bot->settings().ShowFriendMsgs = true;
    bot->connection().Connect();
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; })) << view();
    EXPECT_TRUE(bot->friendsList().tabEnabled());
    EXPECT_EQ(rows()[0].tooltip, friendName + " is Offline.");
    EXPECT_EQ(rows()[1].tooltip, "Farwalker is Offline.");

    users.join(0);
    const QString online =
        friendName + " (Mutual): is using WarCraft III: Frozen Throne in channel Op Tarrow.";
    ASSERT_EQ(world.find(users.name(0))->product, "PX3W");
    ASSERT_TRUE(waitFor([&] { return rows()[0].tooltip == online; })) << view();
    EXPECT_TRUE(rows()[0].online);
    EXPECT_TRUE(chatTexts(bot).contains("[Friend] " + online)) << view();

    users.leave(0);
    ASSERT_TRUE(waitFor([&] { return !rows()[0].online; })) << view();
    EXPECT_EQ(rows()[0].tooltip, friendName + " is Offline.");

    // The console's friend command shows the list as it stands and asks for it again.
    bot->commands().DispatchCommand("/friends", bot->botName(), true, false, false, false);
    EXPECT_TRUE(chatTexts(bot).contains("[Friends] 0 of 2 friends online.")) << view();
    EXPECT_TRUE(chatTexts(bot).contains("[Friends] Farwalker is Offline.")) << view();

    const QStringList all = chatTexts(bot);
    for (const QString& line : all) {
        EXPECT_FALSE(line.contains("Unknown packet")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("[Friends] The")) << line.toStdString();
    }
}
