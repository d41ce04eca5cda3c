#include "access/safelist.h"
#include "channel/channellist.h"
#include "channel/protectionport.h"
#include "channel/sendqueue.h"
#include "net/logon.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

using testserver::ChatMember;
using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::DrainingFloodAccount;
using testserver::FloodRuleKind;
using testserver::SimulatedUsers;

namespace {

constexpr int kFlooders = 500;
constexpr int kSafeIndex = 249; // flood250
constexpr int kFloodMs = 2000;  // all of them join within this
constexpr int kStepMs = 100;
// After the burst, steps are longer: the server then reads the bot's lines up to this late.
constexpr int kTalkStepMs = 250;
constexpr int kTalkGapMs = 500; // after the burst, one flooder speaks this often
constexpr std::int64_t kGiveUpMs = 4LL * 3600 * 1000;
const QByteArray kChannel = "Op Tarrow";
const QByteArray kSpam = "BUY CHEAP GOLD AT FLOODGOLD DOT COM";

QByteArray flooderName(int index) {
    return "flood" + QByteArray::number(index + 1);
}

QList<QByteArray> flooderNames() {
    QList<QByteArray> names;
    for (int i = 0; i < kFlooders; ++i)
        names.append(flooderName(i));
    return names;
}

// A flood of 500 bots against the bot on the practice server. The bot holds operator
// status in its home channel and runs the default protections: spam, rejoin, fast
// join/talk, repeat and mass-load bans, smart ban, no bot ban (simulated users ping 0 ms,
// as ordinary ones here do). The bots all join within two seconds, each saying the same
// advertisement at once, then the ones still there keep repeating it. During the burst
// the fast join/talk and mass-load checks ban what the flood budget allows (the rest of
// their bans overflow the ban queue and the send queue), and both drop protections switch
// on; once the spam drop is over the repeat check bans every bot that speaks again. One
// bot, flood250, is safelisted and must come through untouched. The server's own flood
// rule runs on the bot's virtual clock, so the half hour of pacing passes in seconds.
class FloodScenarioTest : public ::testing::Test {
protected:
    // When something switched, in virtual milliseconds from the first join.
    struct Switches {
        std::optional<std::int64_t> on;
        std::optional<std::int64_t> off;
    };

    FloodScenarioTest() {
        world.setClock([this] { return std::int64_t(bot.clock().tickCount()); });
        world.setFloodRule(FloodRuleKind::Own);
        EXPECT_TRUE(server.listen());
        connections.redirect(TCPConnection::kBnetPort, server.port());
        setUpLocalHashingProfile(bot);
        QObject::connect(&world, &ChatWorld::logLine, [this](const QString& line) {
            static const QString prefix = QStringLiteral("tarrow: /ban ");
            if (!line.startsWith(prefix, Qt::CaseInsensitive)) return;
            const QString args = line.mid(prefix.size());
            bans.append(args.section(' ', 0, 0).toLower());
            ++banReasons[args.section(' ', 1)];
        });
        // Every line the bot sends, counted on its way to the socket, so that each step can
        // wait until the server has read them all.
        bot->queue().setChatSender([this](const QByteArray& text) {
            if (bot->connection().online()) ++sentLines;
            bot->logon().Send(text);
        });
        flooders.setKeptMessages(0);
        heartbeat.start(50);
    }
    // The server outlives the record of bans its log fills.
    ~FloodScenarioTest() override { world.disconnect(); }

    bool online() { return bot->connection().online() && world.find("tarrow"); }

    // Whether the bot has caught up with the server: every line it sent has been read, and
    // its member list holds as many users as the channel.
    bool caughtUp() {
        return world.linesFrom("tarrow") >= lineBase + sentLines &&
               bot->channelList().Count() + listOffset == world.members(kChannel).size();
    }

    // Lets the bot handle what the server sent at this moment, moves virtual time on, and
    // waits (in real time) until both ends agree again.
    bool step(int ms) {
        const auto settle = [&] { return waitFor([&] { return caughtUp() || !online(); }); };
        bool ok = settle();
        bot.timers().advance(ms);
        ok = settle() && ok;
        const std::int64_t now = std::int64_t(bot.clock().tickCount() - floodStart);
        note(massLoadDrop, bot->protections().MassLoadDrop(), now);
        note(spamDrop, bot->protections().SpamDrop(), now);
        if (const ChatMember* me = world.find("tarrow")) {
            if (const auto* account = dynamic_cast<const DrainingFloodAccount*>(me->flood.get()))
                peakCharge = std::max(peakCharge, account->outstanding());
        }
        return ok && online();
    }

    // Handles events until `ready` holds, for at most kWaitMs of real time. Unlike
    // QTest::qWaitFor it does not sleep between rounds: it wakes as soon as the socket
    // has data, and the heartbeat bounds each wait.
    template <typename Ready> bool waitFor(Ready ready) {
        QElapsedTimer elapsed;
        elapsed.start();
        QCoreApplication::processEvents();
        while (!ready()) {
            if (elapsed.hasExpired(kWaitMs)) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    static void note(Switches& s, bool on, std::int64_t now) {
        if (on && !s.on) s.on = now;
        if (!on && s.on && !s.off) s.off = now;
    }

    bool banned(int index) const { return world.isBanned(kChannel, flooderName(index)); }

    int bannedCount() const {
        int n = 0;
        for (int i = 0; i < kFlooders; ++i)
            n += banned(i) ? 1 : 0;
        return n;
    }

    // The chat log of the whole run (the chat view keeps only its last lines).
    QString chatLog() const {
        QString text;
        const QDir logs(bot.path(QStringLiteral("logs")));
        for (const QString& file :
             logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Time | QDir::Reversed))
            text += QString::fromUtf8(bot.readFile("logs/" + file));
        return text;
    }

    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers flooders{world, kChannel, flooderNames(), "RATS"};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
    QTimer heartbeat; // real time: wakes the waits below when nothing else does

    int sentLines = 0;
    int lineBase = 0;
    qsizetype listOffset = 0;
    std::uint32_t floodStart = 0;
    QStringList bans; // the target of every ban the server read, in order
    QMap<QString, int> banReasons;
    Switches massLoadDrop;
    Switches spamDrop;
    std::int64_t peakCharge = 0; // the most the server's flood rule held against the bot
};

TEST_F(FloodScenarioTest, TheBotBansAFloodOfFiveHundredWithoutBeingCutOff) {
    bot->settings().SpamBan = true;
    bot->settings().RejoinBan = true;
    bot->settings().MassLoadBan = true;
    bot->settings().RepeatBan = 1;
    bot->settings().BotBan = false;
    bot->settings().SmartBan = true;
    bot->settings().Logging = true;
    bot->safelist().AddToSafelist(QString::fromLatin1(flooderName(kSafeIndex)));

    // Logged on, alone in the home channel and its operator.
    bot->connection().Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->connection().online(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.members(kChannel) == QList<QByteArray>{"tarrow"}; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->channel().HasOps; }, kWaitMs));
    lineBase = world.linesFrom("tarrow") - sentLines;
    listOffset = world.members(kChannel).size() - bot->channelList().Count();
    floodStart = bot.clock().tickCount();

    // The burst: 500 joins, each with its line, 25 to every 100 ms.
    const int perStep = kFlooders * kStepMs / kFloodMs;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.join(i);
        flooders.say(i, kSpam);
        if ((i + 1) % perStep == 0) {
            ASSERT_TRUE(step(kStepMs)) << "after join " << i + 1;
        }
    }
    const int bannedInBurst = bannedCount();

    // The ones left keep advertising, one line every half second, in turn, until every one
    // but the safelisted is banned and both drop protections are over.
    int next = 0;
    std::int64_t sinceTalk = 0;
    auto done = [&] { return bannedCount() == kFlooders - 1 && massLoadDrop.off && spamDrop.off; };
    while (!done() && std::int64_t(bot.clock().tickCount() - floodStart) < kGiveUpMs) {
        sinceTalk += kTalkStepMs;
        if (sinceTalk >= kTalkGapMs) {
            sinceTalk = 0;
            for (int tries = 0; tries < kFlooders; ++tries) {
                const int i = next;
                next = (next + 1) % kFlooders;
                if (!banned(i)) {
                    flooders.say(i, kSpam);
                    break;
                }
            }
        }
        ASSERT_TRUE(step(kTalkStepMs)) << "disconnected or out of step after "
                                       << (bot.clock().tickCount() - floodStart) << " ms";
    }
    // The last bans' notices reach the bot.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(step(kStepMs));

    const std::int64_t virtualMs = std::int64_t(bot.clock().tickCount() - floodStart);
    const QSet<QString> distinct(bans.cbegin(), bans.cend());
    std::cout << "[ flood   ] " << bans.size() << " bans read by the server (" << distinct.size()
              << " users), " << bannedInBurst << " of them banned during the 2 s burst; all "
              << bannedCount() << " banned after " << virtualMs / 1000
              << " s of virtual time; mass-load drop on at " << massLoadDrop.on.value_or(-1)
              << " ms, off at " << massLoadDrop.off.value_or(-1) << " ms; spam drop on at "
              << spamDrop.on.value_or(-1) << " ms, off at " << spamDrop.off.value_or(-1)
              << " ms; peak flood charge " << peakCharge << " of " << DrainingFloodAccount::kLimitMs
              << " ms; bans by reason:";
    for (auto it = banReasons.cbegin(); it != banReasons.cend(); ++it)
        std::cout << ' ' << it.key().toStdString() << " " << it.value();
    std::cout << '\n';

    // What the server saw: the bot still there and still operator, never cut off or
    // throttled, every flooder but the safelisted one banned, nobody else banned.
    EXPECT_TRUE(online());
    ASSERT_NE(world.find("tarrow"), nullptr);
    EXPECT_FALSE(world.find("tarrow")->dropped);
    EXPECT_TRUE(world.find("tarrow")->flags & testserver::UserFlag::kOperator);
    EXPECT_EQ(world.lineCounts("tarrow").dropped, 0);
    EXPECT_EQ(world.lineCounts("tarrow").unseen, 0);
    EXPECT_GT(peakCharge, 0);
    EXPECT_LE(peakCharge, DrainingFloodAccount::kLimitMs);
    for (int i = 0; i < kFlooders; ++i)
        EXPECT_EQ(banned(i), i != kSafeIndex) << flooderName(i).constData();
    EXPECT_FALSE(bans.contains(QString::fromLatin1(flooderName(kSafeIndex))));
    for (const QString& target : distinct)
        EXPECT_TRUE(target.startsWith(QLatin1String("flood"))) << target.toStdString();
    EXPECT_EQ(world.members(kChannel), (QList<QByteArray>{"tarrow", flooderName(kSafeIndex)}));
    // The join checks banned part of the burst itself, not only the talk afterwards.
    EXPECT_GT(banReasons.value(QStringLiteral("Fast Join/Talk")), 0);
    EXPECT_GT(banReasons.value(QStringLiteral("LoadProtect")), 0);
    EXPECT_GT(banReasons.value(QStringLiteral("RepeatBan")), 0);

    // The bot's side: operator, both drop protections switched on during the burst and off
    // again afterwards, and said so.
    EXPECT_TRUE(bot->channel().HasOps);
    ASSERT_TRUE(massLoadDrop.on && massLoadDrop.off);
    EXPECT_LT(*massLoadDrop.on, kFloodMs + kStepMs);
    EXPECT_GT(*massLoadDrop.off, kFloodMs);
    ASSERT_TRUE(spamDrop.on && spamDrop.off);
    EXPECT_LT(*spamDrop.on, kFloodMs + kStepMs);
    EXPECT_FALSE(bot->protections().MassLoadDrop());
    EXPECT_FALSE(bot->protections().SpamDrop());
    const QString log = chatLog();
    for (const char* notice :
         {"Rejoin/MassLoad Detection - Drop Protection Enabled", "Drop Protection Disabled",
          "Spamming detected; drop protection enabled!", "Spam Drop Protection Disabled"})
        EXPECT_TRUE(log.contains(QLatin1String(notice))) << notice;
    EXPECT_EQ(bot->channelList().Count() + listOffset, 2);
}

} // namespace
