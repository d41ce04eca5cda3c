// The owner's scripts (fixtures/) in the running bot on real sockets, in the practice
// server's chat world among simulated users: each does its job, the broken one is
// reported on screen and in ScriptErrorLog.txt, and the others keep working.
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::SimulatedUsers;

constexpr int kStepMs = 50;
const QByteArray kHomeKey = "op tarrow";

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(SCRIPT_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

class ScriptsOnPracticeServer : public ::testing::Test {
protected:
    ScriptsOnPracticeServer() {
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        connections.redirect(TCPConnection::kBnetPort, server.port());
        for (const char* name : {"greeter.txt", "hello.txt", "advert.txt", "joinveto.txt",
                                 "broken.txt", "botvars.txt"})
            bot.writeFile(QStringLiteral("scripts/") + name, fixture(name));
        setUpLocalHashingProfile(bot);
        bot->profile().cdkey = QStringLiteral("0758087989729");
    }

    // Waits for `done` while the bot's virtual time runs on; the time-out is real time.
    bool until(const std::function<bool()>& done, int stepMs = kStepMs) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            bot.timers().advance(stepMs);
            QTest::qWait(5);
        }
        return true;
    }
    // What a simulated user heard the bot say in the channel.
    QStringList heardFromBot(int user) const {
        QStringList out;
        for (const QByteArray& m : users.received(user)) {
            if (m.size() < 30 || std::uint8_t(m.at(1)) != 0x0F) continue;
            const QByteArray body = m.mid(4);
            const qsizetype nameEnd = body.indexOf('\0', 24);
            const qsizetype textEnd = body.indexOf('\0', nameEnd + 1);
            if (nameEnd < 0 || textEnd < 0 || body.mid(24, nameEnd - 24) != "tarrow") continue;
            out << QString::fromUtf8(body.mid(nameEnd + 1, textEnd - nameEnd - 1));
        }
        return out;
    }
    bool shows(const QString& text) const { return bot.chatLines().join('\n').contains(text); }
    std::string view() const { return bot.chatLines().join('\n').toStdString(); }

    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers users{world, "Op Tarrow", QList<QByteArray>{"Ulric", "spambot7"}, "RATS"};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(ScriptsOnPracticeServer, TheOwnersScriptsDoTheirJobsAndTheBrokenOneIsReported) {
    bot->lifecycle().runLoadSequence();
    ASSERT_TRUE(shows("Script files loaded: advert.txt, botvars.txt, broken.txt, greeter.txt, "
                      "hello.txt, joinveto.txt (6 scripts)"))
        << view();
    EXPECT_TRUE(shows("Home: Op Tarrow, trigger ., product RATS")) << view();

    bot->connection().Connect();
    ASSERT_TRUE(until([&] {
        return bot->connection().online() && world.members(kHomeKey).contains("tarrow");
    })) << view();

    // The greeter welcomes a user who joins.
    users.join(0);
    ASSERT_TRUE(until([&] { return heardFromBot(0).contains("Welcome to Op Tarrow, Ulric!"); }))
        << view();

    // "!hello" gets its answer. The broken script answers "!count" and then fails: it is
    // reported and logged, and the other scripts go on working.
    bot.timers().advance(1000);
    users.say(0, "!hello");
    ASSERT_TRUE(until([&] { return heardFromBot(0).contains("Hello, Ulric!"); })) << view();
    bot.timers().advance(1000);
    users.say(0, "!count");
    ASSERT_TRUE(until([&] { return heardFromBot(0).contains("2 lines so far."); })) << view();
    ASSERT_TRUE(until([&] {
        return shows("Error running VBScript file (broken.txt:OnUserTalk) #424 Object required");
    })) << view();
    EXPECT_TRUE(shows("\tLine: 10 Column: 9")) << view();
    QFile log(bot.path("ScriptErrorLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("Error running VBScript file (broken.txt) #424 Object required"))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("\t\tLine: 10 Column: 9\r\n")) << logged.toStdString();
    bot.timers().advance(1000);
    users.say(0, "!hello");
    ASSERT_TRUE(until([&] { return heardFromBot(0).count("Hello, Ulric!") == 2; })) << view();

    // The advert runs every five seconds.
    ASSERT_TRUE(until([&] {
        return heardFromBot(0).contains("Join Clan Tarrow! Advert #2");
    })) << view();

    // A spam bot is banned by the veto script and never greeted.
    users.join(1);
    ASSERT_TRUE(until([&] { return !world.members(kHomeKey).contains("spambot7"); })) << view();
    EXPECT_TRUE(world.isBanned(kHomeKey, "spambot7"));
    EXPECT_FALSE(heardFromBot(0).join('\n').contains("Welcome to Op Tarrow, spambot7"));

    // The BotVars script answers its command; the bot is still online.
    bot->submitTypedLine("/home");
    EXPECT_TRUE(until([&] { return shows("Home channel: Op Tarrow"); })) << view();
    EXPECT_TRUE(bot->connection().online());
}

TEST_F(ScriptsOnPracticeServer, AScriptQueueingTenThousandLinesKeepsTheQueueAndTheConnection) {
    // The server's quota counts the bot's virtual time, as its queue does.
    world.setClock([this] { return std::int64_t(bot.clock().tickCount()); });
    world.setFloodRule(testserver::FloodRuleKind::Quota);
    // The advert's timer would keep adding lines, so that the queue never ran dry.
    ASSERT_TRUE(QFile::remove(bot.path("scripts/advert.txt")));
    bot.writeFile("scripts/flood.txt",
                  "Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                  "    If w = \"flood\" Then\r\n"
                  "        For i = 1 To 10000 : AddQ \"flood line \" & i : Next\r\n"
                  "        Event_ParseCommand = \" \"\r\n"
                  "    End If\r\nEnd Function");
    bot->lifecycle().runLoadSequence();
    bot->connection().Connect();
    ASSERT_TRUE(until([&] {
        return bot->connection().online() && world.members(kHomeKey).contains("tarrow");
    })) << view();
    users.join(0);
    ASSERT_TRUE(until([&] { return heardFromBot(0).contains("Welcome to Op Tarrow, Ulric!"); }));

    bot->submitTypedLine("/flood");
    EXPECT_LE(bot->queue().QueueCount(), 25);
    // The queue keeps its 25 waiting lines (the newest takes the last one's place) and
    // sends them at the flood model's pace: the server drops none and keeps the bot.
    ASSERT_TRUE(until([&] { return bot->queue().QueueCount() == 0; }, 250)) << view();
    EXPECT_TRUE(bot->connection().online());
    EXPECT_TRUE(world.members(kHomeKey).contains("tarrow"));
    EXPECT_EQ(world.lineCounts("tarrow").dropped, 0);
    QStringList expected;
    for (int i = 1; i <= 24; ++i)
        expected << QString("flood line %1").arg(i);
    expected << "flood line 10000";
    ASSERT_TRUE(until([&] { return heardFromBot(0).filter("flood line ").size() == 25; }));
    EXPECT_EQ(heardFromBot(0).filter("flood line "), expected);
}

} // namespace
