#include "protectionfixture.h"

#include "access/banlist.h"

namespace {

using AntiFloodTest = ProtectionFixture;

// Speech ---------------------------------------------------------------------------------

struct Said {
    const char* speaker;
    int atMs; // after the previous line
};

TEST_F(AntiFloodTest, SpamBanNeedsThreeQuickLinesWithNobodyBetween) {
    struct Case {
        const char* name;
        std::vector<Said> lines;
        bool banned;
    };
    const Case cases[] = {
        {"three within 600 ms", {{"Bob", 0}, {"Bob", 300}, {"Bob", 300}}, true},
        {"third just inside 700 ms", {{"Bob", 0}, {"Bob", 350}, {"Bob", 349}}, true},
        {"third at 700 ms", {{"Bob", 0}, {"Bob", 350}, {"Bob", 350}}, false},
        {"another speaker between", {{"Bob", 0}, {"Bob", 100}, {"Ann", 100}, {"Bob", 100}}, false},
        {"name case does not matter", {{"Bob", 0}, {"BOB", 100}, {"bob", 100}}, true},
        {"slow run restarts", {{"Bob", 0}, {"Bob", 500}, {"Bob", 500}, {"Bob", 100}}, false},
        {"restarted run bans again", {{"Bob", 0}, {"Bob", 500}, {"Bob", 500}, {"Bob", 100},
                                      {"Bob", 100}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtectedBot fresh;
        bool banned = false;
        for (const Said& l : c.lines) {
            fresh.t.clock().advance(l.atMs);
            banned = fresh.af().CheckSpam(l.speaker);
        }
        EXPECT_EQ(banned, c.banned);
        EXPECT_EQ(fresh.sent, c.banned ? QStringList{"/ban bob SpamBan"} : QStringList{});
    }
}

TEST_F(AntiFloodTest, FiftySixLinesInASecondSwitchSpamDropOnUntilTheCounterFallsToTen) {
    settings().SpamBan = false;
    for (int i = 0; i < 55; ++i)
        af().CheckSpam(QString("user%1").arg(i % 7));
    EXPECT_FALSE(af().SpamDrop());
    af().CheckSpam("user1");
    EXPECT_TRUE(af().SpamDrop());
    EXPECT_EQ(colorOf("Spamming detected; drop protection enabled!"), Color::Magenta);
    EXPECT_DOUBLE_EQ(af().spamCounter(), 30);
    advance(19000); // 30 - 19 = 11
    EXPECT_TRUE(af().SpamDrop());
    advance(1000);
    EXPECT_FALSE(af().SpamDrop());
    EXPECT_EQ(colorOf("Spam Drop Protection Disabled"), Color::Magenta);
}

TEST_F(AntiFloodTest, BotBanByPingAndPlug) {
    settings().BotBan = true;
    struct Case {
        std::int64_t ping;
        std::uint32_t flags;
        const char* ban; // nullptr: not banned
    };
    const Case cases[] = {
        {0, 0, "/ban u BotBan-PingSpoof(Low)"},  {-1, 0, "/ban u BotBan-PingSpoof(Low)"},
        {1, 0, "/ban u BotBan-PingSpoof(Low)"},  {2, 0, nullptr},
        {2999, 0, nullptr},                      {3000, 0, "/ban u BotBan-PingSpoof(High)"},
        {200, 0x10, "/ban u BotBan-LagPlug"},    {200, 0x20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ping);
        sent.clear();
        t.clock().advance(20000);
        t->queue().DrainFloodBudget(); // a fresh budget for each ban
        EXPECT_EQ(af().CheckBotBan("u", c.ping, c.flags), c.ban != nullptr);
        EXPECT_EQ(sent, c.ban ? QStringList{c.ban} : QStringList{});
    }
    settings().BotBan = false;
    EXPECT_FALSE(af().CheckBotBan("u", 0, 0x10));
}

TEST_F(AntiFloodTest, RepeatAndMimic) {
    struct Case {
        const char* name;
        int mode;
        int access;
        std::vector<const char*> lines;
        const char* ban; // the reason of the ban on the last line, or nullptr
    };
    const Case cases[] = {
        {"long line on its third appearance", 1, 0, {"hello world", "x", "hello world", "hello world"},
         "RepeatBan"},
        {"long line twice is fine", 1, 0, {"hello world", "hello world"}, nullptr},
        {"short line on its fourth", 1, 0, {"hi", "hi", "hi", "hi"}, "RepeatBan"},
        {"short line third is fine", 1, 0, {"hi", "hi", "hi"}, nullptr},
        {"a command counts as short", 1, 0, {".say hello", ".say hello", ".say hello"}, nullptr},
        {"case is ignored", 1, 0, {"Hello World", "HELLO WORLD", "hello world"}, "RepeatBan"},
        {"mimic copies the last line", 2, 0, {"hello world", "hello world"}, "MimicBan"},
        {"mimic copies the one before", 2, 0, {"hello world", "abcdef", "hello world"}, "MimicBan"},
        {"mimic begins like the last", 2, 0,
         {"abcdefghijklmnopqrs one", "abcdefghijklmnopqrs two"}, "MimicBan"},
        {"mimic spares access 20", 2, 20, {"hello world", "hello world"}, nullptr},
        {"mimic spares short lines", 2, 0, {"hey", "hey"}, nullptr},
        {"off", 0, 0, {"hi", "hi", "hi", "hi", "hi"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot fresh;
        fresh->channel().HasOps = true;
        fresh->settings().RepeatBan = std::int16_t(c.mode);
        fresh->users().SetUser("speaker", c.access, "", "Default");
        bool banned = false;
        for (const char* l : c.lines)
            banned = fresh->antiFlood().CheckRepeat("speaker", l);
        EXPECT_EQ(banned, c.ban != nullptr);
        if (c.ban)
            EXPECT_TRUE(fresh->recentBans().contains("speaker"));
    }
}

TEST_F(AntiFloodTest, HistoryForgetsItsOldestLineEveryEightSeconds) {
    settings().RepeatBan = 1;
    af().CheckRepeat("a", "first line");
    af().CheckRepeat("a", "second line");
    advance(8000);
    EXPECT_EQ(af().history()[0], "second line");
    EXPECT_TRUE(af().history()[1].isEmpty());
    af().CheckRepeat("a", "");
    EXPECT_EQ(af().history()[0], "second line"); // empty text is not stored
}

TEST_F(AntiFloodTest, FastTalkAfterJoin) {
    af().CheckRejoin("Quick");
    t.clock().advance(150);
    EXPECT_TRUE(af().CheckFastTalk("quick"));
    EXPECT_EQ(sent, QStringList{"/ban quick Fast Join/Talk"});
    t.clock().advance(100);
    EXPECT_FALSE(af().CheckFastTalk("Quick"));
    EXPECT_FALSE(af().CheckFastTalk("Other"));
}

// Joins and leaves ------------------------------------------------------------------------

TEST_F(AntiFloodTest, FastRejoinAt500MsNotAt900Ms) {
    for (int gap : {500, 900}) {
        SCOPED_TRACE(gap);
        TestBot fresh;
        fresh->channel().HasOps = true;
        EXPECT_FALSE(fresh->antiFlood().CheckRejoin("Bob"));
        fresh.clock().advance(gap);
        EXPECT_EQ(fresh->antiFlood().CheckRejoin("Bob"), gap == 500);
        EXPECT_EQ(fresh->recentBans().contains("bob"), gap == 500);
    }
}

TEST_F(AntiFloodTest, RejoinThresholdDropsWithFloodMode) {
    // Joins 100 ms apart; fast rejoin is off in flood modes 1 and 2.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TestBot fresh;
        fresh->channel().HasOps = true;
        fresh->channel().FloodMode = mode;
        const int bannedJoin = 5 - mode; // the fourth join in mode 1, the third in mode 2
        for (int join = 1; join <= bannedJoin; ++join) {
            EXPECT_EQ(fresh->antiFlood().CheckRejoin("Bob"), join == bannedJoin) << join;
            fresh.clock().advance(100);
        }
    }
}

TEST_F(AntiFloodTest, RejoinOffKeepsNoRecord) {
    settings().RejoinBan = false;
    EXPECT_FALSE(af().CheckRejoin("Bob"));
    EXPECT_TRUE(af().LastJoinName().isEmpty());
}

TEST_F(AntiFloodTest, MassLoadBansAboveTenAndDropsAboveTwentyThree) {
    int firstBan = 0;
    for (int join = 1; join <= 24; ++join)
        if (af().CheckMassLoad() && firstBan == 0)
            firstBan = join;
    EXPECT_EQ(firstBan, 11);
    EXPECT_TRUE(af().MassLoadDrop());
    EXPECT_EQ(colorOf("Rejoin/MassLoad Detection - Drop Protection Enabled"), Color::Magenta);
    advance(17000); // 30 - 17 = 13
    EXPECT_TRUE(af().MassLoadDrop());
    advance(1000);
    EXPECT_FALSE(af().MassLoadDrop());
    EXPECT_EQ(colorOf("Drop Protection Disabled"), Color::Magenta);
}

TEST_F(AntiFloodTest, FastLeaveArmsTheFirstJoinBanOnlyInFloodModeTwo) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ProtectedBot fresh;
        fresh.t->channel().FloodMode = mode;
        fresh.af().CheckRejoin("Bob");
        fresh.t.clock().advance(299);
        fresh.af().CheckFastLeave("BOB");
        EXPECT_EQ(fresh.colorOf("Fast join/leave, watchout boy!"), Color::White);
        EXPECT_EQ(fresh.colorOf("Time to beat down"), mode == 2 ? Color::White : 1);
        EXPECT_EQ(fresh.af().efpFirstArmed(), mode == 2);
        fresh.advance(1100);
        EXPECT_FALSE(fresh.af().efpFirstArmed()); // the tick disarms it
    }
}

// ProtectBan and the ban queue --------------------------------------------------------

TEST_F(AntiFloodTest, ProtectBanSendsAtOnceWhileTheBudgetAllows) {
    af().ProtectBan("Bob", "Reason", true);
    EXPECT_EQ(sent, QStringList{"/ban Bob Reason"});
    EXPECT_EQ(t->queue().flood().budget(), 240);
    EXPECT_TRUE(t->recentBans().contains("bob"));
}

TEST_F(AntiFloodTest, DirectBansStopAtABudgetOf250) {
    for (int budget : {249, 250}) {
        SCOPED_TRACE(budget);
        ProtectedBot fresh;
        fresh.t->queue().flood().charge(budget);
        fresh.af().ProtectBan("Bob", "x", true);
        EXPECT_EQ(fresh.sent, QStringList{"/ban Bob x"});
        // Sent at once with the flat charge, or by the ban queue through the flood model.
        EXPECT_EQ(fresh.t->queue().flood().budget(), budget < 250 ? budget + 240 : budget + 195);
    }
}

TEST_F(AntiFloodTest, ProtectBanRefusesWithoutOpsAndForTheSafelistedAndTheBot) {
    t->safelist().AddToSafelist("friend");
    af().ProtectBan("Friend", "x", true);
    af().ProtectBan("**friend", "x", true); // the account form names the same account
    af().ProtectBan("*", "x", true);
    af().ProtectBan(t->botName(), "x", true); // nor the bot itself
    af().ProtectBan("*" + t->botName().toUpper(), "x", true);
    t->channel().HasOps = false;
    af().ProtectBan("Bob", "x", true);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(t->recentBans().contains("friend"));
    EXPECT_FALSE(t->recentBans().contains("bob")); // not remembered either
}

TEST_F(AntiFloodTest, AtBudget260TheBanGoesThroughTheBanQueue) {
    t->queue().flood().charge(260);
    af().ProtectBan("Bob", "x", false);
    EXPECT_TRUE(sent.isEmpty()); // without the queue flag nothing is sent
    EXPECT_TRUE(t->recentBans().contains("bob"));

    af().ProtectBan("Bob", "x", true);
    // Sent by the ban queue's step, charged by the flood model (not the flat 240).
    EXPECT_EQ(sent, QStringList{"/ban Bob x"});
    EXPECT_EQ(t->queue().flood().budget(), 260 + 10 + 185);
}

TEST_F(AntiFloodTest, ABanWaitsInTheBanQueueUntilTheFloodModelAllows) {
    t->queue().flood().charge(500);
    af().ProtectBan("Bob", "x", true);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(af().banSlot(0), "/ban Bob x");
    EXPECT_TRUE(t->queue().timer().isActive());
    advance(3000);
    EXPECT_EQ(sent, QStringList{"/ban Bob x"});
    EXPECT_TRUE(af().banSlot(0).isEmpty());
}

TEST_F(AntiFloodTest, FifthParkedBanGoesToTheSendQueueAtPriorityFour) {
    holdQueue();
    for (const char* name : {"a", "b", "c", "d", "e"})
        af().ProtectBan(name, "x", true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(af().banSlot(i), QString("/ban %1 x").arg(QChar('a' + i)));
    EXPECT_TRUE(af().banSlot(4).isEmpty());
    EXPECT_EQ(waiting(), QStringList{"4:/ban e x"});
}

TEST_F(AntiFloodTest, OneSlotForTwoBansOfTheSameUser) {
    holdQueue();
    af().ProtectBan("Bob", "first", true);
    af().ProtectBan("BOB", "second", true);
    af().BanQueueAdd("/ban bob first");
    EXPECT_EQ(af().banSlot(0), "/ban Bob first");
    EXPECT_TRUE(af().banSlot(1).isEmpty());
    EXPECT_TRUE(waiting().isEmpty());
}

TEST_F(AntiFloodTest, LongBanLinesAreCutTo200Characters) {
    holdQueue();
    af().ProtectBan("Bob", QString(500, 'r'), true);
    EXPECT_EQ(af().banSlot(0).size(), 200);
}

TEST_F(AntiFloodTest, LoadModeRemovesReasonsFromParkedBansOnly) {
    t->channel().LoadMode = true;
    af().ProtectBan("Direct", "Reason", true);
    EXPECT_EQ(sent, QStringList{"/ban Direct Reason"});
    holdQueue();
    af().ProtectBan("Parked", "Reason", true);
    EXPECT_EQ(af().banSlot(0), "/ban Parked");
    EXPECT_EQ(colorOf("Random Delay:"), Color::White);
    EXPECT_LE(t->queue().timer().interval(), 1000);
}

TEST_F(AntiFloodTest, SmartBanAndQueueClearEmptyTheBanQueue) {
    holdQueue();
    af().ProtectBan("Bobby", "x", true);
    af().ProtectBan("Ann", "x", true);
    t->queue().QueueDropBans("bob");
    EXPECT_EQ(af().banSlot(0), "/ban Ann x");
    t->queue().QueueClear();
    EXPECT_TRUE(af().banSlot(0).isEmpty());
}

TEST_F(AntiFloodTest, DiabloLogonPutsAStarBeforeTheName) {
    t->setLogonProduct("VD2D");
    af().ProtectBan("Bob", "x", true);
    EXPECT_EQ(sent, QStringList{"/ban *Bob x"});
    EXPECT_TRUE(t->recentBans().contains("bob"));
}

// Password protection ---------------------------------------------------------------------

TEST_F(AntiFloodTest, PasswordModeOneGivesTimeThenBans) {
    holdQueue();
    settings().PassDelay = 3;
    af().setPasswordMode(1);
    EXPECT_FALSE(af().CheckChannelPassword("Guest"));
    EXPECT_EQ(waiting(), QStringList{"1:/w guest Whisper pass to gain access to channel"});
    EXPECT_EQ(af().passLimitSeconds("GUEST"), 3);
    af().CheckChannelPassword("guest"); // a second join keeps the running time
    advance(1000);
    EXPECT_EQ(af().passLimitSeconds("guest"), 2);
    advance(1000);
    EXPECT_EQ(af().passLimitSeconds("guest"), -1);
    EXPECT_EQ(af().banSlot(0), "/ban guest Pass Limit Exceeded");
}

TEST_F(AntiFloodTest, PasswordWhisperAuthorisesAndUnbans) {
    holdQueue();
    settings().Password = "s3cret";
    af().setPasswordMode(2);
    t->queue().flood().charge(-100000);
    EXPECT_TRUE(af().CheckChannelPassword("Guest"));
    EXPECT_EQ(sent, (QStringList{"/ban guest Password Protection",
                                 "/w guest Whisper pass to gain access to channel"}));
    EXPECT_EQ(af().passwordBanned()[0], "guest");
    holdQueue();
    af().CheckPasswordWhisper("S3CRET", "Guest"); // exact text only
    EXPECT_TRUE(af().authorised().isEmpty());
    af().CheckPasswordWhisper("s3cret", "Guest");
    EXPECT_EQ(af().authorised(), QStringList{"guest"});
    EXPECT_TRUE(waiting().contains("3:/unban guest"));
    const int before = int(waiting().size());
    af().CheckPasswordWhisper("s3cret", "Guest"); // already authorised: nothing more
    EXPECT_EQ(waiting().size(), before);
    EXPECT_FALSE(af().CheckChannelPassword("guest"));
}

TEST_F(AntiFloodTest, ModeThreeOpensTheClanChannelEvenForTheAuthorised) {
    holdQueue();
    settings().Password = "pw";
    settings().PassDelay = 2;
    af().setPasswordMode(3);
    af().AuthorizeUser("friend");
    af().CheckPasswordWhisper("pw", "friend");
    EXPECT_EQ(waiting(), QStringList{"3:/clan public"});
    advance(2000);
    EXPECT_EQ(waiting(), (QStringList{"4:/clan private", "3:/clan public"}));
}

TEST_F(AntiFloodTest, NoPasswordSetMeansNoWhisperAuthorises) {
    af().setPasswordMode(2);
    af().CheckPasswordWhisper("", "Guest");
    EXPECT_TRUE(af().authorised().isEmpty());
}

// The channel sweep -----------------------------------------------------------------------

TEST_F(AntiFloodTest, SweepBansListedUsersBelowTheAccessAndEnds) {
    holdQueue();
    t->users().SetUser("boss", 80, "", "Default");
    t->safelist().AddToSafelist("pal");
    af().StartChannelSweep("Other", 50, AntiFlood::SweepMode::BanAndList);
    EXPECT_TRUE(af().channelSweepWaiting());
    af().ChannelSweepLine("Users in channel Other:");
    af().ChannelSweepLine("one, [TWO], boss, pal");
    EXPECT_TRUE(af().channelSweepWaiting());
    af().ChannelSweepLine("three");
    EXPECT_FALSE(af().channelSweepWaiting());
    EXPECT_EQ(waiting(), (QStringList{"3:/who Other", "2:/ban one", "2:/ban TWO", "2:/ban three"}));
    EXPECT_TRUE(t->banlist().IsBanlisted("two"));
    EXPECT_FALSE(t->banlist().IsBanlisted("boss"));
    EXPECT_EQ(colorOf("[Bot] Done Entering Channel-Sweep into BotQue"), 0x80FF80u);
}

TEST_F(AntiFloodTest, ConsoleSweepNeverTakesTheBotItself) {
    holdQueue();
    af().StartChannelSweep("Other", 1000, AntiFlood::SweepMode::Ban);
    af().ChannelSweepLine("one, [TARROWBOT]");
    EXPECT_EQ(waiting(), (QStringList{"3:/who Other", "2:/ban one"}));
}

TEST_F(AntiFloodTest, SweepEndsByItsTimerOrAnotherLine) {
    holdQueue();
    af().StartChannelSweep("Other", 50, AntiFlood::SweepMode::Squelch);
    af().ChannelSweepLine("one, two");
    advance(500);
    EXPECT_FALSE(af().channelSweepWaiting());
    EXPECT_EQ(colorOf("[Bot] Done entering channel sweep into bot's queue."), 0x80FF80u);
    EXPECT_EQ(waiting(), (QStringList{"3:/who Other", "1:/squelch one", "1:/squelch two"}));

    af().StartChannelSweep("Other", 50, AntiFlood::SweepMode::Ban);
    af().ChannelSweepLine("That channel does not exist.");
    EXPECT_FALSE(af().channelSweepWaiting());
}

// Status and preset ---------------------------------------------------------------------

TEST_F(AntiFloodTest, StatusLines) {
    settings().LoadUpper = 30;
    settings().LoadLower = 20;
    t->channel().EfpMode = 1;
    t->channel().LockdownAccess = 25;
    EXPECT_EQ(af().ProtectionStatus(),
              "OPS:>>   FloodMode: 0;  SpamBan: True;  RejoinBan: True;  MassLoadBan: True\r\n"
              "OPS:>>  RepeatBan: 1;  FastTalkBan: True;  IgnoreGuests: False;  SmartBan: True;  "
              "IPBan: False;  BotBan: False\r\n"
              "OPS:>>  EFP: 1;  Lockdown Access: 25; LoadMode: False (Upper): 30 (Lower): 20");
}

TEST_F(AntiFloodTest, PresetSwitchesProtectionsAndScripting) {
    std::vector<bool> scripting;
    af().setScriptingSwitch([&](bool on) { scripting.push_back(on); });
    settings().SpamBan = settings().IPBan = false;
    af().ProtectionPreset(true);
    EXPECT_TRUE(settings().SpamBan && settings().IPBan && settings().BotBan);
    EXPECT_EQ(settings().RepeatBan, 1);
    af().ProtectionPreset(false); // VBScripting not set: scripting stays off
    EXPECT_EQ(settings().RepeatBan, 0);
    t.writeFile("settings.ini", "[Options]\r\nVBScripting=True\r\n");
    af().ProtectionPreset(false);
    EXPECT_EQ(scripting, (std::vector<bool>{false, true}));
}

TEST_F(AntiFloodTest, MemberListSwitchesLoadMode) {
    settings().LoadUpper = 5;
    settings().LoadLower = 4;
    for (int i = 0; i < 5; ++i)
        t->channelList().AddUser(QString("m%1").arg(i), 10, "STAR", 0, "RATS 0 0");
    EXPECT_TRUE(t->channel().LoadMode);
    EXPECT_EQ(colorOf("[Bot] Loadmode enabled (5 users in channel)"), Color::Yellow);
    holdQueue();
    t->channelList().DelUser("m0");
    EXPECT_FALSE(t->channel().LoadMode);
    EXPECT_EQ(waiting(), QStringList{"1:Loadmode disabled (4 users in channel)"});
}

} // namespace
