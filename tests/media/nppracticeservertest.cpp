#include "support/privatebus.h"

#include "access/userdatabase.h"
#include "media/mprisplayer.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "tools/chattestclient.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

// ".np" said in the practice server's channel by a user with access is answered there
// with what the (fake) player plays.

namespace {

TEST(NowPlayingOnPracticeServer, AUserWithAccessAsksWhatIsPlaying) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << bus.problem().toStdString();
    ASSERT_TRUE(bus.startPlayer(QStringLiteral(TARROW_FAKE_MPRIS), "tarrowtest"));

    testserver::ChatWorld world;
    testserver::ChatServer server{world};
    ASSERT_TRUE(server.listen());
    LoopbackConnectionFactory connections;
    connections.redirect(TCPConnection::kBnetPort, server.port());
    TestBot bot{&connections};
    setUpLocalHashingProfile(bot);
    bot->profile().trigger = ".";
    MprisPlayer player([&] { return bus.connection(); }, [] { return QString(); });
    bot->setMediaPlayer(&player);

    const auto until = [&](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            bot.timers().advance(50);
            QTest::qWait(5);
        }
        return true;
    };
    bot->connection().Connect();
    ASSERT_TRUE(until([&] {
        return bot->connection().online() && bot->channel().channelName == "Op Tarrow";
    }));

    ChatTestClient fan(server.port());
    ASSERT_TRUE(fan.logOn("Fan", "Op Tarrow"));
    ChatTestClient stranger(server.port());
    ASSERT_TRUE(stranger.logOn("Stranger", "Op Tarrow"));
    bot->users().SetUser(QString::fromUtf8(fan.uniqueName()), 40, "", "");
    ASSERT_TRUE(until([&] { return bot->channelList().Count() == 3; }));
    bot.timers().advance(2000);

    stranger.say(".np"); // no access: no answer
    fan.say(".np");
    constexpr std::uint32_t kTalk = 0x05;
    const QByteArray answer = "Track: Morning Tune(4:05) by: Ada Example";
    ASSERT_TRUE(until([&] {
        return std::any_of(fan.events().cbegin(), fan.events().cend(), [&](const auto& e) {
            return e.id == kTalk && e.name == "tarrow" && e.text == answer;
        });
    })) << bot->chatView().plainText().toStdString();
    int answers = 0;
    for (const auto& e : stranger.events())
        answers += e.id == kTalk && e.name == "tarrow";
    EXPECT_EQ(answers, 1) << "one answer, to Fan's line only";
}

} // namespace
