#include "net/logon.h"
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
#include <vector>

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::FloodRuleKind;
using testserver::QuotaFloodAccount;
using testserver::SimulatedUsers;

namespace {

constexpr int kLines = 200;
constexpr int kStepMs = 100;
constexpr std::int64_t kQuotaWindowMs = QuotaFloodAccount::kWindowSeconds * 1000;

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

    bool online() { return bot->connection().online() && world.find("tarrow"); }

    ChatWorld world;
    ChatServer server{world};
    int sentLines = 0; // counted on their way to the socket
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

// The shortest time in which a sender could hand the server these lines, one after
// another, under the quota: a line costs its units, and the units of the last five
// seconds may not reach kDropAt. (The server counts whole seconds, which lets a unit go up
// to a second sooner when its line came late in a second; a client cannot see the
// server's seconds, so five seconds is what the quota allows.)
std::int64_t quotaTimeFor(const QList<QByteArray>& lines) {
    struct Sent {
        std::int64_t at;
        int units;
    };
    std::vector<Sent> sent;
    std::int64_t now = 0;
    for (const QByteArray& line : lines) {
        int units = QuotaFloodAccount::unitsOf(line);
        if (const auto message = QuotaFloodAccount::emoteMessage(line);
            message && !message->isEmpty())
            units += QuotaFloodAccount::unitsOf(*message);
        for (;;) {
            int inWindow = 0;
            std::int64_t firstExpiry = -1;
            for (const Sent& s : sent) {
                if (s.at + kQuotaWindowMs <= now) continue;
                inWindow += s.units;
                if (firstExpiry < 0) firstExpiry = s.at + kQuotaWindowMs;
            }
            if (inWindow + units < QuotaFloodAccount::kDropAt) break;
            now = firstExpiry;
        }
        sent.push_back({now, units});
    }
    return now;
}

// Lines the owner types faster than the quota lets them go: every one arrives, in order,
// without a disconnect, and nearly as fast as the quota allows. The lines run from 1 to
// 250 characters, so some must be split and one of the first shows the server's quota.
TEST_F(PacingTest, UnderTheQuotaEveryLineArrivesInOrderNearlyAsFastAsItAllows) {
    constexpr int kQuotaLines = 50;
    constexpr int kQuotaStepMs = 20;
    QStringList lines;
    for (int i = 0; i < kQuotaLines; ++i) {
        const int length = 1 + (i * 67 + 13) % 250;
        QString text = QStringLiteral("%1:").arg(i);
        for (int w = 0; text.size() < length; ++w)
            text += ' ' + QString(1 + (i + w) % 8, QChar(char16_t(u'a' + (i + w) % 26)));
        lines << text.left(length).trimmed();
    }
    // What the server relayed from the bot, and when.
    QList<QByteArray> relayed;
    std::int64_t lastAt = 0;
    const std::uint32_t start = bot.clock().tickCount();
    QObject::connect(&world, &ChatWorld::logLine, [&](const QString& line) {
        static const QString prefix = QStringLiteral("<tarrow> ");
        if (!line.startsWith(prefix)) return;
        relayed << line.mid(prefix.size()).toUtf8();
        lastAt = std::int64_t(bot.clock().tickCount() - start);
    });

    bot->queue().setChatSender([&](const QByteArray& text) {
        if (bot->connection().online()) ++sentLines;
        bot->logon().Send(text);
    });
    world.setFloodRule(FloodRuleKind::Quota);
    listener.join(0);
    bot->connection().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.members("op tarrow").size() == 2; }, kWaitMs));
    const std::uint32_t first = bot.clock().tickCount();
    lastAt = 0;
    relayed.clear();
    const int before = world.linesFrom("tarrow");
    sentLines = 0;
    int queued = 0;
    const auto pending = [&] {
        return bot->queue().QueueCount() + bot->queue().quotaGuard().pendingCount();
    };
    for (std::int64_t spent = 0; spent < 30 * 60 * 1000; spent += kQuotaStepMs) {
        // The owner keeps the queue full; it holds 25 lines.
        while (queued < kQuotaLines && bot->queue().QueueCount() < 20)
            bot->queue().QueueAdd(lines[queued++], 1);
        if (queued == kQuotaLines && pending() == 0) break;
        bot.timers().advance(kQuotaStepMs);
        QCoreApplication::processEvents();
        // The server reads what the bot sent before time moves on, and the bot reads the
        // server's answers.
        if (!QTest::qWaitFor(
                [&] { return world.linesFrom("tarrow") - before >= sentLines || !online(); },
                kWaitMs))
            break;
        QCoreApplication::processEvents();
        if (!online()) break;
    }
    QTest::qWait(50);
    const std::int64_t elapsed = std::int64_t(bot.clock().tickCount() - first);
    const auto counts = world.lineCounts("tarrow");
    const std::int64_t allowed = quotaTimeFor(relayed);
    std::cout << "[ pacing  ] rule quota: " << kQuotaLines << " lines as " << relayed.size()
              << " relayed, " << counts.dropped << " dropped for the quota, " << counts.unseen
              << " dropped for their length, " << (online() ? "still connected" : "disconnected")
              << "; last line after " << lastAt << " ms of virtual time, the quota allows "
              << allowed << " ms (" << (lastAt > 0 ? 100 * allowed / lastAt : 0) << "%)\n";

    EXPECT_TRUE(online());
    EXPECT_EQ(queued, kQuotaLines);
    EXPECT_EQ(pending(), 0) << "after " << elapsed << " ms";
    // In order and complete: the pieces of a split line were cut at blanks.
    QStringList texts;
    for (const QByteArray& r : relayed)
        texts << QString::fromUtf8(r);
    EXPECT_EQ(texts.join(' '), lines.join(' '));
    EXPECT_GE(relayed.size(), kQuotaLines);
    // Only the lines that showed the quota were dropped, and they went again.
    EXPECT_LE(counts.dropped + counts.unseen, 2);
    EXPECT_GE(10 * allowed, 9 * lastAt);
}

} // namespace
