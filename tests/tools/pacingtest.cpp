#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::FloodRuleKind;
using testserver::SimulatedUsers;

namespace {

constexpr int kLines = 200;
constexpr int kStepMs = 100;
constexpr int kWaitMs = 10000;

// The bot's own outgoing queue against the practice server: the server's flood rule runs
// on the bot's virtual clock, so the minutes of pacing pass in a moment.
class PacingTest : public ::testing::Test {
protected:
    struct Outcome {
        int queued = 0;
        int taken = 0;   // lines the server read
        int relayed = 0; // talk that reached the listener
        int dropped = 0; // with the quota text
        int tooLong = 0; // dropped unseen for being over 200 bytes
        bool disconnected = false;
        std::int64_t virtualMs = 0;
    };

    PacingTest() {
        world.setClock([this] { return std::int64_t(bot.clock().tickCount()); });
        EXPECT_TRUE(server.listen());
        connections.redirect(TCPConnection::kBnetPort, server.port());
        setUpLocalHashingProfile(bot);
    }

    // Line i: a length from 1 to 250 and a priority from 1 to 4, mixed.
    static QString line(int i) {
        const int length = 1 + (i * 37) % 250;
        QString text = QStringLiteral("%1 ").arg(i);
        while (text.size() < length)
            text += QChar(char16_t(u'a' + (text.size() + i) % 26));
        return text.left(length);
    }

    Outcome run(FloodRuleKind rule) {
        world.setFloodRule(rule);
        listener.join(0);
        bot->connection().Connect();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return world.members("op tarrow").size() == 2; }, kWaitMs));
        Outcome out;
        const std::uint32_t start = bot.clock().tickCount();
        while (bot->connection().online() &&
               (out.queued < kLines || bot->queue().QueueCount() > 0)) {
            while (out.queued < kLines && bot->queue().QueueCount() < 20) {
                bot->queue().QueueAdd(line(out.queued), 1 + out.queued % 4);
                ++out.queued;
            }
            bot.timers().advance(kStepMs);
            QCoreApplication::processEvents();
            // Every line the queue let go has reached the server before time moves on.
            const int sent = out.queued - bot->queue().QueueCount();
            if (!QTest::qWaitFor(
                    [&] {
                        return world.linesFrom("tarrow") >= sent || !bot->connection().online();
                    },
                    kWaitMs))
                break;
        }
        QTest::qWait(50);
        out.taken = world.linesFrom("tarrow");
        out.virtualMs = std::int64_t(bot.clock().tickCount() - start);
        for (const QByteArray& m : listener.received(0)) {
            const auto event = std::uint8_t(m.at(4));
            if (event == 0x05 && m.contains("tarrow")) ++out.relayed;
        }
        out.dropped = world.lineCounts("tarrow").dropped;
        out.tooLong = world.lineCounts("tarrow").unseen;
        out.disconnected = !bot->connection().online() || !world.find("tarrow");
        std::cout << "[ pacing  ] rule " << testserver::floodRuleName(rule).toStdString() << ": "
                  << out.queued << " queued, " << out.taken << " read by the server, "
                  << out.relayed << " relayed, " << out.dropped << " dropped for the quota, "
                  << out.tooLong << " dropped for their length, "
                  << (out.disconnected ? "disconnected" : "still connected") << " after "
                  << out.virtualMs / 1000 << " s of virtual time\n";
        return out;
    }

    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers listener{world, "Op Tarrow", 1, 7};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
};

TEST_F(PacingTest, TheQueuePassesTheOwnFloodRuleWithoutLoss) {
    const Outcome out = run(FloodRuleKind::Own);
    EXPECT_FALSE(out.disconnected);
    EXPECT_EQ(out.queued, kLines);
    EXPECT_EQ(out.taken, kLines);
    EXPECT_EQ(out.relayed, kLines);
}

// What the emulator's quota makes of the same queue. Lines over 200 bytes can never pass
// it, and every longer line costs at least five units, so some lines are always lost.
TEST_F(PacingTest, UnderTheQuotaLongLinesAreDropped) {
    const Outcome out = run(FloodRuleKind::Quota);
    EXPECT_GT(out.tooLong, 0);
    EXPECT_GT(out.dropped, 0);
    // Every line read was relayed or dropped, but for the one that closed the connection.
    EXPECT_EQ(out.relayed + out.dropped + out.tooLong + (out.disconnected ? 1 : 0), out.taken);
}

} // namespace
