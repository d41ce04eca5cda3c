/*
 * Drives a bot with a manual clock through console lines and server events, then reads what landed
 * in its held message queue. Time passes only when a test advances the timers, and one moderation
 * tick is 1000 ms, so seconds and ticks can be counted exactly. A timeban shows in two places, the
 * pending lines of the queue and the seconds left in the timeban table, and many tests compare
 * both. The restart and damaged-file tests build separate bots over one folder, because there
 * timebans.txt carries the state.
 */
#include "protectionfixture.h"

#include "access/timebantable.h"
#include "channel/events.h"
#include "channel/timedmoderation.h"
#include "commands/commanddispatcher.h"

namespace {

// A plain struct without the test framework, so that a loop can build a fresh bot for each case
// and no idle time or queued line leaks into the next.
struct Moderated : ProtectedBot {
    Moderated() { holdQueue(); }
    TimedModeration& tm() { return t->timedModeration(); }
    // The third argument marks the line as typed at the console, which is why the speaker is the
    // bot's own name.
    void console(const QString& line) {
        t->commands().DispatchCommand(line, t->botName(), true, false, false, false);
    }
    void ticks(int n) { advance(n * 1000); }
    void member(const QString& name, std::uint32_t flags = 0) {
        t->channelList().AddUser(name, 20, "STAR", flags, "RATS 0 0");
    }
    // Matches a whole entry, priority included: the right text at another priority does not count.
    bool waits(const QString& line) { return waiting().contains(line); }
};

struct TimedModerationTest : Moderated, ::testing::Test {};

// The number before the colon is the queue priority, in the form FolderBot::waiting() builds as
// well.
const QString kUnbanBob = QStringLiteral("3:/unban bob");
const QString kExpiredBob = QStringLiteral("1:/w bob Your timeban has expired.");

TEST_F(TimedModerationTest, ThreeSecondTimebanIsLiftedOnTheThirdTick) {
    console("/tb Bob 0.05 cool off"); // 3 seconds
    // The ban line keeps the name as typed, while the table lookup and the later unban use "bob".
    EXPECT_TRUE(waits("3:/ban Bob Timeban [0.05 minutes] cool off"));
    ticks(2);
    EXPECT_FALSE(waits(kUnbanBob));
    // 3 - 2 = 1 second is left. After the lift the answer is -1, which means no entry, whereas 0
    // is an entry that is due but still held.
    EXPECT_EQ(t->timebans().secondsLeft("bob"), 1);
    ticks(1);
    EXPECT_TRUE(waits(kUnbanBob));
    EXPECT_TRUE(waits(kExpiredBob));
    EXPECT_EQ(t->timebans().secondsLeft("bob"), -1);
    ticks(5); // lifted once
    EXPECT_EQ(waiting().count(kUnbanBob), 1);
}

TEST_F(TimedModerationTest, DueTimebanWaitsForOperatorStatus) {
    console("/tb bob 0.05");
    t->channel().HasOps = false; // a reconnect: no operator status for a while
    ticks(10);
    EXPECT_FALSE(waits(kUnbanBob));
    // Ten ticks are seven more than the ban needed, yet the entry stays at 0. It must not be
    // dropped here, or nobody would lift the ban once operator status returns.
    EXPECT_EQ(t->timebans().secondsLeft("bob"), 0);
    t->channel().HasOps = true;
    ticks(1);
    EXPECT_TRUE(waits(kUnbanBob));
    EXPECT_EQ(t->timebans().secondsLeft("bob"), -1);
}

TEST_F(TimedModerationTest, TimebanOutlivesAReconnect) {
    console("/tb bob 0.05");
    ticks(1);
    t->events().OnChannelJoined("Lobby"); // back in after a reconnect
    // Flag 0x02 on the bot's own name is the operator flag; a due ban is not lifted without that
    // status.
    t->events().OnFlagsUpdate("TarrowBot", 0x02, "", 0); // and an operator again
    // One tick before the join and two after it make the 3 seconds, so joining neither clears nor
    // restarts the countdown.
    ticks(2);
    EXPECT_TRUE(waits(kUnbanBob));
}

TEST_F(TimedModerationTest, ServerReportingTheUnbanFirstDropsTheTimeban) {
    console("/tb bob 0.05");
    // The server's own report removes the entry, so the ticks that follow find nothing due and
    // send no second unban.
    t->events().OnServerInfo("bob was unbanned by SomeOp.");
    EXPECT_EQ(t->timebans().secondsLeft("bob"), -1);
    ticks(5);
    EXPECT_FALSE(waits(kUnbanBob));
}

// A bot on a given program folder, its queue held, with operator status.
struct FolderBot {
    TestBot t;
    explicit FolderBot(const QString& root) : t(root) {
        t->setBotName("TarrowBot");
        t->channel().HasOps = true;
        // Loads the flood control so heavily that queued lines stay in the queue, where waiting()
        // can read them.
        t->queue().flood().charge(100000);
    }
    QStringList waiting() {
        QStringList out;
        for (int i = 0; i < t->queue().QueueCount(); ++i)
            out << QString::number(t->queue().priority(i)) + ":" + t->queue().text(i);
        return out;
    }
};

TEST(TimedModeration, TimebanOutlivesARestart) {
    QTemporaryDir dir;
    // A new ManualClock starts at the same time as the bots' clocks, so this is the moment of the
    // ban, and the ban ends at start + 60 seconds.
    const QDateTime start = ManualClock().now();
    {
        FolderBot first(dir.path());
        first.t->commands().DispatchCommand("/tb bob 1", "TarrowBot", true, false, false, false);
        first.t.timers().advance(1000); // written with the tick that saw the change
    }
    // Kept in memory because both cases must start from the same file, whatever the bot of the
    // round before did to it.
    const QByteArray saved = TestBot(dir.path()).readFile("timebans.txt");
    struct Case {
        // Counted from the ban, not from the first bot's stop: at start + 40 there are 60 - 40 =
        // 20 seconds left, hence 20 ticks.
        int awaySeconds;
        int ticksToUnban;
    };
    // 59 seconds were left when the first bot stopped; a ban that ran out while the bot
    // was away is lifted on the first tick.
    for (const Case c : {Case{40, 20}, Case{7200, 1}}) {
        SCOPED_TRACE(c.awaySeconds);
        FolderBot again(dir.path());
        again.t.writeFile("timebans.txt", saved); // as the first bot left it
        // The file and the clock must both be in place before the load sequence, which reads the
        // saved bans against the current time.
        again.t.clock().setNow(start.addSecs(c.awaySeconds));
        again.t->lifecycle().runLoadSequence();
        again.t.timers().advance(std::int64_t(c.ticksToUnban - 1) * 1000);
        EXPECT_FALSE(again.waiting().contains(kUnbanBob));
        // One tick before the lift both cases read 1. For the long absence no tick has run yet, so
        // loading turns a ban that is long over into one with a single second left.
        EXPECT_EQ(again.t->timebans().secondsLeft("bob"), 1);
        again.t.timers().advance(1000);
        EXPECT_TRUE(again.waiting().contains(kUnbanBob));
        EXPECT_TRUE(again.waiting().contains(kExpiredBob));
    }
}

TEST(TimedModeration, DamagedTimebanFileKeepsItsWholeLines) {
    QTemporaryDir dir;
    const qint64 now = ManualClock().now().toSecsSinceEpoch();
    {
        TestBot writer(dir.path());
        // Each line is a name, a blank and the end time in seconds since the epoch. The number of
        // carl has a stray letter and dave has none, which makes the two skipped lines; the good
        // lines before them still count.
        writer.writeFile("timebans.txt", "alice " + QByteArray::number(now + 30) +
                                             "\r\nbob " + QByteArray::number(now + 50) +
                                             "\r\ncarl 17x\r\ndave");
    }
    FolderBot t(dir.path());
    t.t->lifecycle().runLoadSequence();
    EXPECT_EQ(t.t->timebans().secondsLeft("alice"), 30);
    EXPECT_EQ(t.t->timebans().secondsLeft("bob"), 50);
    EXPECT_EQ(t.t->timebans().secondsLeft("carl"), -1);
    EXPECT_TRUE(t.t.chatLines().join('\n').contains("timebans.txt: 2 unreadable line(s) skipped"));
}

// Idle removal, idle message, greeting ------------------------------------------------------

TEST_F(TimedModerationTest, IdleMembersAreRemovedOperatorsAndTheBotSpared) {
    struct Case {
        bool ban;
        QString line;
    };
    for (const Case& c : {Case{false, "1:/kick idler 5 seconds idle[Idle Kick]"},
                          Case{true, "2:/ban idler 5 seconds idle[Idle Ban]"}}) {
        SCOPED_TRACE(c.ban);
        Moderated m;
        m.settings().RemoveIdles = true;
        m.settings().BanIdles = c.ban;
        m.settings().IdleSeconds = 5;
        m.member("TarrowBot", 0x02);
        m.member("idler");
        m.member("talker");
        m.member("oper", 0x02);
        m.t->safelist().AddToSafelist("idler"); // the safelist does not spare idlers
        m.ticks(3);
        // Speaking restarts the idle count: at the fifth tick talker has been idle for only 2
        // seconds and stays.
        m.t->channelList().Spoke("talker");
        m.ticks(1);
        EXPECT_TRUE(m.waiting().isEmpty());
        // The fourth tick leaves everybody alone and the fifth reaches IdleSeconds, so the limit
        // itself already counts as idle.
        m.ticks(1);
        EXPECT_EQ(m.waiting(), QStringList{c.line});
        EXPECT_TRUE(m.chatShows("idler 5"));
    }
}

TEST_F(TimedModerationTest, IdleMessageEveryIntervalRoundedUpToWholeTicks) {
    // ^B and ^C are filled in, but ^U stays as it is, since an idle message has no user to name.
    settings().IdleMsg = "Hi from ^B in ^C, ^U";
    settings().IdleTime = 45000;
    settings().IdleOn = true;
    t->channel().channelName = "Lobby";
    const QString line = "1:Hi from TarrowBot in Lobby, ^U";
    // The idle timer ticks every 30 seconds. 45 seconds need two ticks, so the message comes at 60
    // seconds and then every 60 seconds.
    advance(30000);
    EXPECT_TRUE(waiting().isEmpty());
    advance(30000);
    EXPECT_EQ(waiting(), QStringList{line});
    advance(60000);
    EXPECT_EQ(waiting().count(line), 2);
    settings().IdleOn = false;
    // Long enough for two more messages, had the switch not been off.
    advance(120000);
    EXPECT_EQ(waiting().count(line), 2);
}

TEST_F(TimedModerationTest, GreetingWithItsPlaceholders) {
    t.clock().setNow(QDateTime(QDate(2026, 12, 15), QTime(14, 3, 7)));
    t->channel().channelName = "Lobby";
    settings().GreetMsg = "^U joined ^C at ^T (^Pms) ^U";
    // The last argument is the ping that ^P shows. ^U stands twice in the text and is replaced
    // both times.
    af().OnUserJoin("bob", "bob", 0, "RATS 0 0", 42);
    EXPECT_TRUE(waits("1:bob joined Lobby at 14:03:07 (42ms) bob"));
    EXPECT_EQ(tm().ExpandGreetVariables("", "bob", 1), "");
    EXPECT_EQ(tm().ExpandGreetVariables("^V", "", 0), "v" + Lifecycle::versionText());

    Moderated quiet; // no greeting while the flood mode is up or greeting is off
    quiet.settings().GreetMsg = "hello ^U";
    quiet.t->channel().FloodMode = 1;
    quiet.tm().GreetUser("bob", 0, 0);
    // Back to 0 first, so that only GreetOn can hold back the second greeting.
    quiet.t->channel().FloodMode = 0;
    quiet.settings().GreetOn = false;
    quiet.tm().GreetUser("bob", 0, 0);
    EXPECT_TRUE(quiet.waiting().isEmpty());
}

// Quiet time and yells -------------------------------------------------------------------

TEST_F(TimedModerationTest, QuietTimePunishesAndSwallowsTheLine) {
    t->profile().trigger = ".";
    // Level 80 is enough for the ban command, so only quiet time can be what stops the line.
    t->users().SetUser("bob", 80, "", "");
    settings().QuietTime = true;
    settings().QTPun = 1;
    t->events().OnTalk("bob", 0, ".ban carl", 0);
    EXPECT_EQ(waiting(), QStringList{"2:/kick bob Quiet Time"}); // and no ban of carl
    t->safelist().AddToSafelist("pal");
    t->events().OnTalk("pal", 0, "hi", 0);
    // Still one entry: a safelisted speaker is not punished for talking.
    EXPECT_EQ(waiting().size(), 1);
    // 3 gives a timeban of one minute instead of the kick that 1 gives.
    settings().QTPun = 3;
    t->events().OnTalk("dan", 0, "hi", 0);
    EXPECT_EQ(t->timebans().secondsLeft("dan"), 60);
    // Without operator status no punishment is queued.
    t->channel().HasOps = false;
    settings().QTPun = 2;
    t->events().OnTalk("eve", 0, "hi", 0);
    EXPECT_FALSE(waiting().join(' ').contains("eve"));
}

TEST_F(TimedModerationTest, RemoveOnYellAtTheSeventhCapitalOfARun) {
    settings().KoY = true;
    struct Case {
        const char* text;
        bool kick, ban;
        const char* line; // "" when nothing happens
    };
    // Blanks do not end a run: "WHAT IS THIS" reaches seven at the T of THIS. "ABCDEF g HIJ" has
    // nine capitals but runs of six and three only. The accented capitals count like A to Z, and
    // there are exactly seven.
    const Case cases[] = {
        {"HELLO there", false, false, ""},
        {"ABCDEF g HIJ", false, false, ""}, // the lower-case g ends the run
        {"WHAT IS THIS", true, false, "2:/kick yeller Kick on Yell"},
        {"WHAT IS THIS", false, true, "3:/ban yeller Ban on Yell"},
        {"123 ÄÖÜÉÈÀÇ!", true, false, "2:/kick yeller Kick on Yell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Moderated m;
        m.settings().KoY = true;
        m.settings().KoYK = c.kick;
        m.settings().KoYB = c.ban;
        const bool acted = m.tm().CheckYell("yeller", QString::fromUtf8(c.text));
        EXPECT_EQ(acted, *c.line != 0);
        EXPECT_EQ(m.waiting(), *c.line ? QStringList{c.line} : QStringList{});
    }
    // Neither kick nor ban: a one-minute timeban.
    EXPECT_TRUE(tm().CheckYell("yeller", "STOP SHOUTING"));
    EXPECT_EQ(t->timebans().secondsLeft("yeller"), 60);
    EXPECT_FALSE(tm().CheckYell("TarrowBot", "STOP SHOUTING")); // never the bot itself
}

// The heir -------------------------------------------------------------------------------

TEST_F(TimedModerationTest, RefusedDesignationIsSaidOnceAndNotRetried) {
    member("TarrowBot", 0x02);
    member("heir1");
    member("heir2");
    t->users().SetUser("heir1", 20, "D", "");
    t->users().SetUser("heir2", 20, "D", "");
    EXPECT_TRUE(tm().DesignateHeir(QString()));
    // Both lines have priority 2, so they leave in this order, and the heir must be named before
    // the bot rejoins.
    EXPECT_EQ(waiting(), (QStringList{"2:/designate heir1", "2:/rejoin"}));
    const QString refusal = "does not support /designate";
    // The error does not say which command it is about; it counts as a refusal because a
    // designation is outstanding. The second one must not repeat the notice.
    t->events().OnServerError("Unknown command.");
    t->events().OnServerError("Unknown command.");
    EXPECT_EQ(t.chatLines().join('\n').count(refusal), 1);
    EXPECT_TRUE(tm().designateRefused());
    EXPECT_FALSE(tm().ShouldRejoinForOps());

    t->events().OnUserLeave("heir1", 0); // the next heir is chosen, but not designated
    EXPECT_EQ(t->events().designatedHeir(), "heir2");
    EXPECT_FALSE(waiting().join(' ').contains("/designate heir2"));
    EXPECT_EQ(t.chatLines().join('\n').count(refusal), 1);
}

TEST_F(TimedModerationTest, OtherErrorsDoNotCountAsARefusal) {
    member("TarrowBot", 0x02);
    member("heir1");
    t->users().SetUser("heir1", 20, "D", "");
    // The same text as a refusal, but sent before any designation.
    t->events().OnServerError("Unknown command."); // nothing outstanding
    tm().DesignateHeir(QString());
    // Now a designation is outstanding, but the text is a different one, so both conditions are
    // needed.
    t->events().OnServerError("That user is not logged on.");
    EXPECT_FALSE(tm().designateRefused());
}

} // namespace
