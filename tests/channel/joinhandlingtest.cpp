/*
 * Sends single joins through a test bot and checks what each one leaves behind in the member list,
 * the chat view, the send queue, the ban slots and the hooks. The Joiner helper replaces the hooks
 * with recorders and runs the pre-checks before the join event, so a test can see at which step a
 * join stopped. Tables of cases build a new Joiner for each row, because settings, queue and flood
 * state belong to one bot and would carry over. Expected queue lines are compared whole, so an
 * extra ban or whisper fails a test as surely as a missing one.
 */
#include "protectionfixture.h"

#include "access/banlist.h"
#include "access/timebantable.h"

namespace {

// The product code stands reversed at the front: "RATS" comes out as STAR in the script event and
// as Starcraft in the join line.
const QString kStar = QStringLiteral("RATS 0 0 0 0 0 0 0 0 RATS");
// A WarCraft III user at level 5 of clan "COLO".
const QString kWar3 = QStringLiteral("3RAW 1R3W 5 OLOC");

// Kept apart from the googletest fixture so that a test can build further bots as plain local
// objects, one for each table row.
struct Joiner : ProtectedBot {
    QStringList scriptEvents;
    QStringList lastSeen;
    QStringList greeted;
    int unreadMail = 0;
    bool scriptVeto = false;

    // The hooks capture this and read the fields when they are called, so a test may set
    // unreadMail or scriptVeto after construction. For the same reason a Joiner must stay where it
    // was built.
    Joiner() {
        JoinHandling::Hooks hooks;
        hooks.userJoins = [this](const JoinHandling::JoinEvent& e, bool& unhandled) {
            // Six fields with empty ones kept, so a user without a clan or safelist entry gives
            // "Bob|STAR||10||unhandled". The last field records the flag as it came in, before the
            // veto below changes it.
            scriptEvents << e.name + "|" + e.product + "|" + e.clan + "|" + e.access + "|" +
                                (e.safelisted ? "safe" : "") + "|" + (unhandled ? "unhandled" : "");
            // The flag is passed by reference; clearing it is how a script tells the join handling
            // that the join is dealt with.
            if (scriptVeto)
                unhandled = false;
        };
        hooks.lastSeen = [this](const QString& name) { lastSeen << name; };
        hooks.greetUser = [this](const QString& name, std::uint32_t, int) { greeted << name; };
        hooks.countUnreadMail = [this](const QString&) { return unreadMail; };
        af().joins().setHooks(hooks);
        holdQueue();
    }
    // Runs both halves of a join in their required order with the same raw name. An empty raw
    // stands for the plain name; Diablo II cases pass a "Char*acct" form, which is the one that
    // bans must use.
    void join(const QString& name, const QString& statstring = kStar, std::uint32_t flags = 0,
              std::uint32_t ping = 25, const QString& raw = QString()) {
        af().joinPreChecks(name, raw.isEmpty() ? name : raw);
        af().OnUserJoin(name, raw.isEmpty() ? name : raw, flags, statstring, ping);
    }
    // A name that is not in the list comes back as a member with an empty Username.
    bool listed(const QString& name) { return !t->channelList().FindMember(name).Username.isEmpty(); }
};

struct JoinTest : Joiner, ::testing::Test {};

TEST_F(JoinTest, OrdinaryJoinIsListedShownGreetedAndRaisedToScripts) {
    unreadMail = 2;
    // Stored in lower case while the join says "Bob"; the access of 10 must still appear in the
    // script event.
    t->users().SetUser("bob", 10, "", "Default");
    join("Bob");
    EXPECT_TRUE(listed("bob"));
    EXPECT_TRUE(chatShows(">> Bob (25ms) has joined the channel. [Starcraft(0 wins)]"));
    EXPECT_EQ(colorOf(">> "), Color::Red);
    EXPECT_EQ(colorOf("Bob"), Color::Silver);
    EXPECT_EQ(colorOf(" (25ms)"), Color::Silver);
    EXPECT_EQ(colorOf(" has joined the channel. "), Color::Red);
    EXPECT_EQ(scriptEvents, QStringList{"Bob|STAR||10||unhandled"});
    EXPECT_EQ(lastSeen, QStringList{"Bob"});
    EXPECT_EQ(greeted, QStringList{"Bob"});
    EXPECT_EQ(waiting(), QStringList{"1:/w Bob You have *2* new messages.  Type !inbox to read."});
}

TEST_F(JoinTest, LaterStepsStopAtTheirConditions) {
    struct Case {
        const char* name;
        std::function<void(Joiner&)> setUp;
        bool seen, greeted;
    };
    // The rows show the order of the late steps. Switching commands off stops the greeting but not
    // the last-seen record, so that record is made earlier; a script veto stops both. The member
    // is listed in every row.
    const Case cases[] = {
        {"script veto", [](Joiner& j) { j.scriptVeto = true; }, false, false},
        {"guest ignored", [](Joiner& j) { j.settings().IgnoreGuests = true; }, false, false},
        {"commands off", [](Joiner& j) { j.settings().CommandMode = 0; }, true, false},
        {"flood mode goes on", [](Joiner& j) { j.t->channel().FloodMode = 1; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joiner j;
        c.setUp(j);
        j.join("Guest");
        EXPECT_EQ(!j.lastSeen.isEmpty(), c.seen);
        EXPECT_EQ(!j.greeted.isEmpty(), c.greeted);
        EXPECT_TRUE(j.listed("guest"));
    }
}

// The safelist knows "acct" while the ban line must carry "Char*acct", so both names matter here.
TEST_F(JoinTest, SafelistedUserPassesPreChecksButNotAnArmedFirstBan) {
    t->safelist().AddToSafelist("acct");
    af().setEfpFirstArmed(true);
    t->queue().flood().charge(-100000); // an empty budget for the direct send
    join("acct", "PX2D", 0, 25, "Char*acct");
    EXPECT_EQ(sent, QStringList{"/ban Char*acct EFP First"});
    EXPECT_EQ(colorOf("EFP First Sent"), Color::White);
    // The armed state is good for one ban: the first join uses it up and queues the matching
    // unban, which is why the second join below passes.
    EXPECT_FALSE(af().efpFirstArmed());
    EXPECT_GE(t->queue().flood().budget(), 250);
    EXPECT_EQ(waiting(), QStringList{"3:/unban Char*acct"});
    EXPECT_FALSE(af().joins().JoinUnhandled());

    // The next join of the same safelisted user runs no pre-check at all.
    sent.clear();
    join("acct", "PX2D", 0, 25, "Char*acct");
    EXPECT_TRUE(af().joins().JoinUnhandled());
    EXPECT_TRUE(af().LastJoinName().isEmpty()); // the rejoin check never saw it
}

// Each test starts with a new bot, so "acct" is not on the safelist here.
TEST_F(JoinTest, FullLockdownBansEveryJoinWithTheRawName) {
    t->channel().EfpMode = 1;
    t->queue().flood().charge(-100000);
    join("acct", "PX2D", 0, 25, "Char*acct");
    EXPECT_EQ(sent, QStringList{"/ban Char*acct EFP"});
    EXPECT_TRUE(chatShows("EFP Sent"));
    // At 200 the budget is still low enough for a direct send; charging 100 more makes it 300, the
    // first value above 299.
    EXPECT_EQ(t->queue().flood().budget(), 200);
    // Above 299 the ban goes through ProtectBan, which does not queue it.
    t->queue().flood().charge(100);
    sent.clear();
    join("other", kStar);
    EXPECT_TRUE(sent.isEmpty());
    // Nothing was sent, so the recent-bans record is the proof that the second join was banned
    // too.
    EXPECT_TRUE(t->recentBans().contains("other"));

    t->channel().EfpMode = 2; // no checks at all
    // With these two switches a StarCraft join would normally earn a client ban, so the missing
    // line shows that mode 2 skipped the check.
    settings().Clientban = settings().SC = true;
    join("third", kStar);
    EXPECT_FALSE(waiting().join('\n').contains("third"));
    EXPECT_TRUE(listed("third"));
}

TEST_F(JoinTest, BanlistedUserIsBannedOnceAndNotClientBannedToo) {
    settings().Clientban = settings().SC = true;
    // The stored reason ends in a space, yet the ban line has just one space before the
    // [ShitListed] tag.
    t->banlist().AddToBanlist("villain", "spam ");
    t->queue().flood().charge(-100000);
    join("Villain");
    EXPECT_EQ(sent, QStringList{"/ban Villain spam [ShitListed]"});
    EXPECT_TRUE(waiting().isEmpty()); // no client ban after it
    // value(0) gives an empty string when no event was recorded, and that would fail here, so this
    // also proves that the script was called.
    EXPECT_TRUE(scriptEvents.value(0).endsWith("|")); // passed on as handled
}

TEST_F(JoinTest, SquelchedUsers) {
    settings().IPBan = true;
    settings().Clientban = settings().SC = true;
    t->safelist().AddToSafelist("pal");
    // Flag 0x20 marks the joiner as squelched. The safelisted user is unsquelched, and the exact
    // queue comparison shows that the client ban enabled above passes him by.
    join("Pal", kStar, 0x20);
    EXPECT_EQ(waiting(), QStringList{"2:/unsquelch Pal"});
    EXPECT_EQ(colorOf("[Pal] unsquelched/unipbanned (safelist)"), Color::Yellow);
    EXPECT_TRUE(chatShows("[Squelched]"));

    join("Pest", kStar, 0x20);
    // The IP ban waits in a ban slot and not in the send queue, so it has to be looked up
    // separately.
    EXPECT_EQ(af().banSlot(0), "/ban Pest IP Ban");
    EXPECT_FALSE(waiting().join('\n').contains("Pest")); // no client ban on top
}

TEST_F(JoinTest, SquelchedJoinerWithoutABanGoesOnToGreetingAndMail) {
    // Without operator status no IP ban goes out, so the join is not over.
    settings().IPBan = true;
    t->channel().HasOps = false;
    unreadMail = 1;
    join("Pest", kStar, 0x20);
    EXPECT_EQ(af().banSlot(0), "");
    EXPECT_EQ(greeted, QStringList{"Pest"});
    EXPECT_EQ(waiting(), QStringList{"1:/w Pest You have *1* new messages.  Type !inbox to read."});
}

TEST_F(JoinTest, QuickThirdRejoinIsFilteredWithoutLineClientBanOrScriptEvent) {
    t->channel().FloodMode = 1; // no fast-rejoin ban, so the record advances
    settings().Clientban = settings().SC = true;
    settings().FloodFilterDelay = 200;
    for (int i = 0; i < 3; ++i) {
        // The joins come at 0, 100 and 200 ms. The traces of the first two, client bans included,
        // are wiped here so that the checks below speak of the third join alone.
        if (i == 2) {
            t->chatView().clear();
            t->queue().QueueClear();
            holdQueue();
            scriptEvents.clear();
        }
        join("Flood");
        t.clock().advance(100);
    }
    EXPECT_FALSE(chatShows("has joined"));
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_TRUE(scriptEvents.isEmpty());
    // The filter hides the join but must not keep the user out of the member list, or the list
    // would no longer match the channel.
    EXPECT_TRUE(listed("flood"));
}

TEST_F(JoinTest, WithoutJoinLinesEveryCheckStillRuns) {
    settings().JoinLeaveMsg = false;
    settings().Clientban = settings().SC = true;
    join("Quiet");
    EXPECT_FALSE(chatShows("Quiet"));
    EXPECT_EQ(waiting(), QStringList{"4:/ban Quiet StarCraft Clientban"});
}

TEST_F(JoinTest, ClientBansByProduct) {
    struct Case {
        const char* statstring;
        // Pointer to the product's own switch, so one loop can turn on a different setting for
        // each row.
        bool BotSettings::*on;
        const char* line;
    };
    const Case cases[] = {
        {"3RAW 1R3W 50", &BotSettings::WC3, "3:/ban u WarCraft III Clientban"},
        {"PX3W 1R3W 50", &BotSettings::TFT, "3:/ban u WarCraft III: TFT Clientban"},
        {"RATS 0", &BotSettings::SC, "4:/ban u StarCraft Clientban"},
        {"RTSJ 0", &BotSettings::SC, "4:/ban u StarCraft Clientban"},
        {"PXES 0", &BotSettings::BW, "3:/ban u StarCraft: BW Clientban"},
        {"VD2D", &BotSettings::D2, "3:/ban u Diablo II Clientban"},
        {"PX2D", &BotSettings::LoD, "3:/ban u Diablo II: LoD Clientban"},
        {"NB2W 0", &BotSettings::WC2, "3:/ban u WarCraft II Clientban"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statstring);
        // Clientban is on in both rounds; the round with the product switch off shows that the
        // general switch alone bans nobody.
        for (bool on : {false, true}) {
            Joiner j;
            j.settings().Clientban = true;
            j.settings().*c.on = on;
            j.join("u", c.statstring);
            EXPECT_EQ(j.waiting(), on ? QStringList{c.line} : QStringList{});
        }
    }
    Joiner j;
    j.settings().Clientban = j.settings().SC = true;
    // Both switches are on, but without operator status no ban may be queued.
    j.t->channel().HasOps = false;
    j.join("u", kStar);
    EXPECT_TRUE(j.waiting().isEmpty());
}

TEST_F(JoinTest, LockdownAndLoadMode) {
    struct Case {
        const char* name;
        int lockdown;
        bool loadMode;
        int access;
        const char* line;
    };
    // Both limits are lower bounds that let the equal value in: 30 passes a lockdown of 30, and 20
    // passes load mode. In the fifth row access 25 would satisfy load mode but not the lockdown;
    // the ban still goes out without the [Lockdown] reason.
    const Case cases[] = {
        {"below lockdown", 30, false, 29, "3:/ban u [Lockdown]"},
        {"at lockdown", 30, false, 30, nullptr},
        {"load mode, member", 0, true, 20, nullptr},
        {"load mode, guest", 0, true, 19, "3:/ban u"},
        {"load mode with lockdown keeps no reason", 30, true, 25, "3:/ban u"},
        {"neither", 0, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joiner j;
        j.settings().MassLoadBan = false;
        j.t->channel().LockdownAccess = c.lockdown;
        j.t->channel().LoadMode = c.loadMode;
        j.t->users().SetUser("u", c.access, "", "Default");
        j.join("u");
        EXPECT_EQ(j.waiting(), c.line ? QStringList{c.line} : QStringList{});
    }
    Joiner j;
    j.t->channel().LockdownAccess = 30;
    // The safelist outweighs the lockdown: this user has no access entry and still gets in.
    j.t->safelist().AddToSafelist("u");
    j.join("u");
    EXPECT_TRUE(j.waiting().isEmpty());
}

TEST_F(JoinTest, WarcraftLevelRules) {
    struct Case {
        const char* name;
        int levelBan, levelKick;
        const char* message;
        int access;
        const char* line;
    };
    // The joiner is level 5 throughout. In the fourth row 5 is not below the ban level 3 but is
    // below the kick level 10, so he is kicked. Equal levels pass, and access 20 exempts him
    // altogether.
    const Case cases[] = {
        {"ban, default text", 10, 0, "", 0, "2:/ban u [LevelBan (10)]"},
        {"ban, own text", 10, 0, "come back later", 0, "1:/ban u come back later"},
        {"kick, default text", 0, 10, "", 0, "2:/kick u [LevelKick (10)]"},
        {"kick, own text", 3, 10, "grow up", 0, "1:/kick u grow up"},
        {"level high enough", 5, 5, "", 0, nullptr},
        {"member access", 10, 0, "", 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joiner j;
        j.settings().LevelBan = std::int16_t(c.levelBan);
        j.settings().LevelKick = std::int16_t(c.levelKick);
        j.settings().LevelMessage = c.message;
        j.t->users().SetUser("u", c.access, "", "Default");
        j.join("u", kWar3);
        EXPECT_EQ(j.waiting(), c.line ? QStringList{c.line} : QStringList{});
    }
}

TEST_F(JoinTest, ClanTagSafelistsAndSparesTheSameJoin) {
    // The tag is set in lower case and the statstring gives "COLO", so the match ignores case.
    // Level 5 is under the level ban of 10, and the client and peon bans are on as well; just the
    // unsquelch is queued, so safelisting has to come before those checks.
    settings().AutoSafeTag = "colo";
    settings().LevelBan = 10;
    settings().Clientban = settings().WC3 = true;
    settings().Peonban = true;
    join("Member", kWar3, 0x20);
    EXPECT_TRUE(t->safelist().IsSafelisted("member"));
    EXPECT_EQ(colorOf("[Member] AutoSafelisted (Clan Tag: COLO)"), Color::Yellow);
    EXPECT_EQ(waiting(), QStringList{"2:/unsquelch Member"});
}

TEST_F(JoinTest, PeonBan) {
    settings().Peonban = true;
    settings().PBExempted = 10;
    settings().PeonbanTB = false;
    join("Peon", kWar3);
    EXPECT_EQ(waiting(), QStringList{"1:/ban Peon Peon Removal. Level needed for entry: [ 5/10 ]"});

    // PeonbanTB is left at its default here, which yields a timeban of PBTBLength minutes.
    Joiner j;
    j.settings().Peonban = true;
    j.settings().PBExempted = 10;
    j.settings().PBTBLength = 45;
    j.join("Peon", kWar3);
    EXPECT_EQ(j.waiting(),
              QStringList{"3:/ban Peon Timeban [45 minutes] Peon Removal. Levels needed for "
                          "entry: [ 5/10 ]"});
    EXPECT_EQ(j.t->timebans().secondsLeft("peon"), 45 * 60);

    Joiner high;
    high.settings().Peonban = true;
    high.settings().PBExempted = 5; // level 5 is not below 5
    high.join("Peon", kWar3);
    EXPECT_TRUE(high.waiting().isEmpty());
}

TEST_F(JoinTest, PasswordProtectionAndBotBanRunBeforeTheListing) {
    settings().BotBan = true;
    // A ping of 0 with no flags set is what the bot ban takes for a spoofed ping.
    join("Spoof", kStar, 0, 0);
    EXPECT_EQ(af().banSlot(0), "/ban Spoof BotBan-PingSpoof(Low)");
    EXPECT_TRUE(listed("spoof"));

    af().setPasswordMode(2);
    t->users().SetUser("op", 80, "", "Default");
    join("Op");
    EXPECT_FALSE(waiting().join('\n').contains("Whisper pass"));
    join("Stranger");
    // The whisper goes to the name in lower case, unlike the ban and mail lines, which keep the
    // spelling of the join.
    EXPECT_TRUE(waiting().contains("1:/w stranger Whisper pass to gain access to channel"));
}

TEST_F(JoinTest, DesignatedFlagAndMassLoadDrop) {
    QStringList designated;
    af().joins().hooks().designateHeir = [&](const QString& n) {
        designated << n;
        return true;
    };
    // The "d" flag on the user's entry is what makes the join call designateHeir.
    t->users().SetUser("heir", 50, "d", "Default");
    join("Heir");
    EXPECT_EQ(designated, QStringList{"Heir"});

    for (int i = 0; i < 24; ++i)
        af().CheckMassLoad();
    // Without the drop state the checks below would prove nothing, so the test ends here if the
    // calls did not bring it about.
    ASSERT_TRUE(af().MassLoadDrop());
    t->chatView().clear();
    scriptEvents.clear();
    // Called without the pre-checks that join() would run first. While joins are being dropped the
    // user is listed but gets neither a chat line nor a script event.
    af().OnUserJoin("Silent", "Silent", 0, kStar, 10);
    EXPECT_TRUE(listed("silent"));
    EXPECT_FALSE(chatShows("Silent"));
    EXPECT_TRUE(scriptEvents.isEmpty());
}

} // namespace
