#include "net/nettesthelpers.h"

#include "core/bot.h"
#include "net/tcpconnection.h"
#include "social/profilelookup.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/profileanswers.h"
#include "testserver/simulatedusers.h"

#include <QTest>
#include <gtest/gtest.h>

// The bot on real sockets in the practice server's world: a profile shown and said, and a
// ladder record handed over.

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::SimulatedUsers;


class ProfilesOnPracticeServer : public ::testing::Test {
protected:
    ProfilesOnPracticeServer() {
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        connections.redirect(TCPConnection::kBnetPort, server.port());
        world.setFriends({users.name(0), "Farwalker"});
        QObject::connect(&world, &ChatWorld::logLine,
                         [this](const QString& line) { serverLog.append(line); });
        setUpLocalHashingProfile(bot);
        bot->connection().Connect();
        EXPECT_TRUE(waitFor([&] { return bot->connection().online(); })) << view();
        users.join(0);
    }

    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, kWaitMs);
    }
    std::string view() const { return chatTexts(bot).join('\n').toStdString(); }

    QStringList serverLog; // outlives the world, which logs as it is torn down
    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers users{world, kHome, 1, 5};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

} // namespace

TEST_F(ProfilesOnPracticeServer, ProfileIsShownForTheOwnerAndSaidForAUser) {
    const QByteArray name = users.name(0);
    const QString about = QString::fromUtf8(
        testserver::profileanswers::profileValue(name, "Profile\\Description"));
    bot->profileLookup().requestProfile(QString::fromUtf8(name), true);
    ASSERT_TRUE(waitFor([&] { return chatTexts(bot).contains(about); })) << view();
    const QStringList lines = chatTexts(bot);
    EXPECT_TRUE(lines.contains("Location:\tPractice server")) << view();
    EXPECT_EQ(lines.indexOf("Description:") + 1, lines.indexOf(about)) << view();

    // Said in the channel for a speaker who is not the console.
    bot->profileLookup().requestProfile(QString::fromUtf8(name), false);
    const QString said = "<tarrow> [Description] " + about;
    // The queue's timers run on virtual time.
    ASSERT_TRUE(waitFor([&] {
        bot.timers().advance(1000);
        return serverLog.contains(said);
    })) << serverLog.join('\n').toStdString();
    EXPECT_TRUE(serverLog.contains("<tarrow> [Location] Practice server"));
    for (const QString& line : chatTexts(bot))
        EXPECT_FALSE(line.contains("Unknown packet")) << line.toStdString();
}

TEST_F(ProfilesOnPracticeServer, LadderRecordArrivesWithItsTeam) {
    std::optional<WCUserStats> got;
    QString who;
    bool tft = false;
    bot->profileLookup().setStatsHandler([&](const QString& user, bool frozen, const WCUserStats& s) {
        who = user;
        tft = frozen;
        got = s;
    });
    bot->profileLookup().requestUserStats(QStringLiteral("Farwalker"), true);
    ASSERT_TRUE(waitFor([&] { return got.has_value(); })) << view();
    EXPECT_EQ(who, "Farwalker");
    EXPECT_TRUE(tft);
    EXPECT_EQ(got->ATrecs(), 1);
    EXPECT_EQ(got->ATtype(0), 2);
    // The team's partner is another account the server knows.
    EXPECT_EQ(got->ATpartners(0), QString::fromUtf8(users.name(0)));
    EXPECT_EQ(got->ATdays(0, QDate(2026, 12, 16)), 15);
    EXPECT_GT(got->TotalWins() + got->TotalLosses(), 0);
    EXPECT_EQ(bot->profileLookup().pendingStats(), 0u);
    for (const QString& line : chatTexts(bot))
        EXPECT_FALSE(line.contains("Unknown packet")) << line.toStdString();
}
