#include "access/userdatabase.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "tools/chattestclient.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// The owner runs the bot on the practice server and gives a channel regular access by
// command; the regular is answered in limited mode and not by the full set; a greeting
// set by command is said to the next user who joins.

namespace {

constexpr std::uint32_t kTalk = 0x05;
const QByteArray kBotName = "tarrow";

class CommandsOnPracticeServer : public ::testing::Test {
protected:
    CommandsOnPracticeServer() {
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        connections.redirect(TCPConnection::kBnetPort, server.port());
        setUpLocalHashingProfile(bot);
        bot->profile().trigger = ".";
    }

    // Waits for `done` while the bot's virtual time runs on (its queue lets lines go);
    // the time-out is real time, generous for a loaded machine.
    bool until(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            bot.timers().advance(50);
            QTest::qWait(5);
        }
        return true;
    }
    // What the bot said in the channel, as `client` heard it.
    static QList<QByteArray> botTalk(const ChatTestClient& client) {
        QList<QByteArray> out;
        for (const ChatTestClient::Event& e : client.events())
            if (e.id == kTalk && e.name == kBotName) out.append(e.text);
        return out;
    }
    static bool heard(const ChatTestClient& client, const std::function<bool(const QByteArray&)>& is) {
        const QList<QByteArray> talk = botTalk(client);
        return std::any_of(talk.cbegin(), talk.cend(), is);
    }
    std::string view() { return bot->chatView().plainText().toStdString(); }

    testserver::ChatWorld world;
    testserver::ChatServer server{world};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(CommandsOnPracticeServer, OwnerAddsARegularWhoGetsLimitedCommandsAndNewcomersAreGreeted) {
    bot->connection().Connect();
    ASSERT_TRUE(until([&] {
        return bot->connection().online() && bot->channel().channelName == kHome;
    })) << view();

    ChatTestClient regular(server.port());
    ASSERT_TRUE(regular.logOn("Regular", kHome));
    const QString regularName = QString::fromUtf8(regular.uniqueName());
    ASSERT_TRUE(until([&] { return bot->channelList().Count() == 2; })) << view();
    bot.timers().advance(2000);

    // Ops commands plus greetings and idle messages: the limited mode.
    bot->submitTypedLine("/opsmode limited");
    bot->submitTypedLine("/add " + regularName + " 40");
    EXPECT_EQ(bot->users().GetAccess(regularName), 40);
    EXPECT_TRUE(bot->chatView().plainText().contains("[" + regularName +
                                                     "] added to bot with Access: 40"))
        << view();

    regular.say(".time");
    ASSERT_TRUE(until([&] {
        return heard(regular, [](const QByteArray& t) { return t.startsWith("Current time: "); });
    })) << view();

    // say belongs to the full set: not run in limited mode. The ping asked after it
    // answers once say would have, so its silence is known without waiting on a clock.
    // Lines come a few seconds apart, as a person types them (quicker ones are spam).
    const auto sayPaced = [&](const QByteArray& line) {
        bot.timers().advance(3000);
        regular.say(line);
        return until([&] { return bot->chatView().plainText().contains(QString::fromUtf8(line)); });
    };
    ASSERT_TRUE(sayPaced(".say hello from the regular")) << view();
    ASSERT_TRUE(sayPaced(".pingme")) << view();
    ASSERT_TRUE(until([&] {
        return heard(regular, [](const QByteArray& t) { return t.contains(" had a ping of "); });
    })) << view();
    EXPECT_FALSE(heard(regular, [](const QByteArray& t) { return t.contains("hello from"); }));

    // A greeting set by command is said to the next user who joins.
    bot->submitTypedLine("/setgreet Welcome ^U to ^C!");
    EXPECT_TRUE(bot->chatView().plainText().contains("Greet message set and enabled.")) << view();
    ChatTestClient newcomer(server.port());
    ASSERT_TRUE(newcomer.logOn("Newcomer", kHome));
    const QByteArray greeting = "Welcome " + newcomer.uniqueName() + " to " + kHome + "!";
    EXPECT_TRUE(until([&] {
        return heard(newcomer, [&](const QByteArray& t) { return t == greeting; });
    })) << view();
}

} // namespace
