/*
 * Gives the bot chat commands as users of different access levels and checks the reply, the state
 * changed and, for switches, the value written to settings.ini. The Controlled helper sets up four
 * such users and holds the queue; say() dispatches a command and returns just the lines it added.
 * Expected replies carry the number that waiting() puts before each line. Commands within one test
 * build on one another's state, so their order matters, except in the lockdown table, where each
 * row has its own bot.
 */
#include "protectionfixture.h"

#include "commands/commanddispatcher.h"

namespace {

// Operators of several levels in a channel the bot holds operator status in.
struct Controlled : ProtectedBot {
    Controlled() {
        holdQueue();
        t->profile().trigger = ".";
        // The levels lie on both sides of the limits tested below; names used without an entry
        // here, such as "guest", have no access of their own.
        for (const auto& [name, level] : {std::pair{"Owner", 100}, {"Chief", 90}, {"Boss", 80},
                                          {"Mod", 60}})
            t->users().SetUser(name, level, "", "");
    }
    // What the command said (its lines in the queue), taken out of the queue.
    // The lines the command added to the queue, in queue order.
    QStringList say(const QString& line, const QString& speaker = "Owner") {
        // Takes the lines of before out one at a time, so duplicates are counted: with A queued
        // earlier and A, A afterwards, one A was added. Nothing is removed from the queue itself,
        // and later calls compare against a longer one.
        QStringList before = waiting();
        t->commands().DispatchCommand("." + line, speaker, false, false, false, false);
        QStringList added;
        for (const QString& l : waiting())
            if (!before.removeOne(l))
                added << l;
        return added;
    }
    // Joins several lines with "|", so an unexpected second line makes the comparison fail; a
    // silent command gives an empty string.
    QString reply(const QString& line, const QString& speaker = "Owner") {
        const QStringList lines = say(line, speaker);
        return lines.isEmpty() ? QString() : lines.join('|');
    }
    // Reads the value back from the settings file, which shows that a switch was saved and not
    // only changed in memory.
    QString ini(const char* section, const char* key) {
        return t->ReadIni(section, key, "settings.ini");
    }
};

struct ProtectionCommandsTest : Controlled, ::testing::Test {};

TEST(ProtectionCommands, Lockdown) {
    struct Case {
        const char* speaker;
        const char* line;
        const char* reply; // "" for nothing said
        int level;         // the lockdown level afterwards
    };
    // Who may set a level depends on its height: 50 is refused to access 80 but granted to 90, and
    // 70 needs more than 90. A word or a number too large to convert falls back to 20, whereas a
    // negative number is refused and leaves the level at 0.
    const Case cases[] = {
        {"Boss", "lockdown 50", "1:Not enough access to enable lockdown that high.", 0},
        {"Chief", "lockdown 50", "1:Channel lockdown enabled; required access: 50", 50},
        {"Chief", "lockdown 70", "1:Not enough access to enable lockdown that high.", 0},
        {"Owner", "lockdown 70", "1:Channel lockdown enabled; required access: 70", 70},
        {"Boss", "lockdown", "1:Channel lockdown enabled; required access: 20", 20},
        {"Boss", "lockdown on", "1:Channel lockdown enabled; required access: 20", 20},
        {"Boss", "lockdown abc", "1:Channel lockdown enabled; required access: 20", 20},
        {"Boss", "lockdown 80", "1:You do not have enough access for that.", 0},
        {"Mod", "lockdown 10", "", 0}, // below the command's access: nothing happens
        {"Owner", "lockdown -5", "1:The lockdown level must be 0 or more.", 0},
        {"Owner", "lockdown 99999999999", "1:Channel lockdown enabled; required access: 20", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Controlled w;
        EXPECT_EQ(w.reply(c.line, c.speaker), c.reply);
        EXPECT_EQ(w.t->channel().LockdownAccess, c.level);
    }
    Controlled w;
    w.t->channel().EfpMode = 1;
    // Boss has 80, less than the 95 in force, so he may not lift it; Owner has 100 and may.
    // Switching off also ends full lockdown.
    w.t->channel().LockdownAccess = 95;
    // Below the level in force: not even switching it off.
    EXPECT_EQ(w.reply("lockdown 0", "Boss"), "1:You do not have enough access for that.");
    EXPECT_EQ(w.reply("lockdown off", "Owner"), "1:Channel lockdown disabled");
    EXPECT_EQ(w.t->channel().EfpMode, 0);
    EXPECT_EQ(w.reply("lockdown full", "Boss"), "1:Full lockdown enabled (EFP)");
    EXPECT_EQ(w.t->channel().EfpMode, 1);
}

TEST_F(ProtectionCommandsTest, LockdownRemovesPresentMembersBelowTheLevel) {
    t->channelList().AddUser("guest", 1, "STAR", 0, "RATS 0");
    t->channelList().AddUser("Mod", 1, "STAR", 0, "RATS 0");
    // Enabling a lockdown also looks at those already present: guest has no access and is banned,
    // while Mod with 60 is above 30 and stays.
    reply("lockdown 30");
    const QString all = waiting().join('\n');
    EXPECT_TRUE(all.contains("/ban guest")) << all.toStdString();
    EXPECT_FALSE(all.contains("/ban Mod"));
}

TEST_F(ProtectionCommandsTest, FloodMode) {
    t->channel().EfpMode = 1;
    // An unknown word gets no reply, but it is not without effect, as the next check shows.
    EXPECT_EQ(reply("floodmode xyz"), "");
    EXPECT_EQ(t->channel().EfpMode, 0); // full lockdown off whatever the word
    EXPECT_EQ(reply("f 1"), "1:FloodProtection turned to: 1. (FloodProtection Elevated)");
    EXPECT_EQ(reply("f 2"), "1:FloodProtection turned to: 2. (FloodProtection Maximum)");
    // Maximum flood protection raises the repeat ban as well.
    EXPECT_EQ(settings().RepeatBan, 2);
    // "efp" is no mode of its own: the mode stays at 2 and full lockdown is added to it.
    EXPECT_EQ(reply("flood efp"),
              "1:FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown Enabled}");
    EXPECT_EQ(t->channel().EfpMode, 1);

    // Mode 0 empties the send queue but leaves the ban queue.
    t->queue().QueueAdd("chatter", 1);
    af().BanQueueAdd("/ban pest x");
    EXPECT_EQ(reply("f off"), "1:FloodProtection turned to: 0. (FloodProtection Off)");
    // The reply is still there, so the queue is emptied before the reply is added; "chatter" is
    // gone.
    EXPECT_EQ(waiting(), QStringList{"1:FloodProtection turned to: 0. (FloodProtection Off)"});
    EXPECT_EQ(af().banSlot(0), "/ban pest x");
}

TEST_F(ProtectionCommandsTest, PasswordProtection) {
    EXPECT_EQ(reply("pass status"), "1:Pass Protection Disabled");
    EXPECT_EQ(reply("pass"), "1:Pass Protection Enabled");
    EXPECT_EQ(reply("pass"), "1:Pass Protection Enabled"); // stays in its mode
    EXPECT_EQ(reply("passmode full"), "1:Pass Protection Enabled (Pass Before Channel Join)");
    // This mode also closes the clan channel, and the command for that is queued ahead of the
    // reply. Turning protection off opens the channel again, even though that was the only mode
    // that closed it.
    EXPECT_EQ(say("chpw cp"), (QStringList{"3:/clan private",
                                           "1:Pass Protection Enabled (Open Sesame Mode)"}));
    EXPECT_EQ(say("pass off"), (QStringList{"3:/clan public", "1:Pass Protection Disabled"}));

    EXPECT_EQ(reply("passdelay 30"), "1:Password delay set to [30] seconds");
    // Values that are not a positive number change nothing and get the current delay as a reply; a
    // number above 255 gets the allowed range instead.
    for (const char* bad : {"passdelay -5", "passdelay abc", "passdelay 0"})
        EXPECT_EQ(reply(bad), "1:Password delay set to [30] seconds") << bad;
    EXPECT_EQ(reply("passdelay 99999"), "1:The password delay can be 1 to 255 seconds.");
    EXPECT_EQ(settings().PassDelay, 30);

    EXPECT_EQ(say("open"), (QStringList{"3:/clan public", "1:Channel opened for [30] seconds"}));
    EXPECT_EQ(af().openChannelSeconds(), 30);
    EXPECT_EQ(reply("open 1000"), "1:The channel can be opened for 1 to 255 seconds.");
    say("open 2");
    // The two seconds match "open 2", so the time is just used up when the channel is closed
    // again.
    advance(2000); // the tick makes the channel private again
    EXPECT_TRUE(waiting().contains("4:/clan private"));

    t->channelList().AddUser("Pal1", 1, "STAR", 0, "RATS 0");
    t->channelList().AddUser("Pal2", 1, "STAR", 0x02, "RATS 0");
    // A plain name is accepted without being in the channel; a pattern, as in the next command, is
    // matched against the members present.
    EXPECT_EQ(reply("auth bob"), "1:[bob] Authorized for Channel Entry");
    EXPECT_EQ(reply("auth pal*"), "1:Authorized: Pal1 Pal2 ");
    // Stored in lower case, whatever the spelling in the channel.
    EXPECT_EQ(af().authorised(), (QStringList{"bob", "pal1", "pal2"}));
    EXPECT_EQ(reply("resetauth"), "1:Pass Authorization List Cleared");
    EXPECT_TRUE(af().authorised().isEmpty());
}

TEST_F(ProtectionCommandsTest, SwitchesAreWrittenToTheSettings) {
    EXPECT_EQ(reply("spamban off"), "1:SpamBan Disabled.");
    EXPECT_FALSE(settings().SpamBan);
    EXPECT_EQ(ini("Ops", "SpamBan"), "False");
    // Without an argument the command reports the state and leaves it alone; an argument it does
    // not know is treated the same way.
    EXPECT_EQ(reply("spamban"), "1:SpamBan is Disabled.");
    EXPECT_EQ(reply("ig 1"), "1:IgnoreGuests Enabled.");
    EXPECT_EQ(ini("Ops", "IgnoreGuests"), "True");
    EXPECT_EQ(reply("ipbans ON"), "1:IPBanning is Disabled."); // exact words only
    EXPECT_EQ(reply("rb mimic"), "1:MimicBan enabled.");
    EXPECT_EQ(ini("Ops", "RepeatBan"), "2");
    EXPECT_EQ(reply("rb what"), "1:MimicBan is enabled.");

    EXPECT_EQ(reply("roy kick on"), "1:Kick on Yell is Enabled.");
    EXPECT_TRUE(settings().KoYK);
    EXPECT_EQ(reply("roy on"), "1:Remove on Yell is Enabled.");
    EXPECT_TRUE(settings().KoY);
    // Turning the kick off must also clear the ban on yell, which is set here for that purpose.
    settings().KoYB = true;
    reply("roy kick off");
    EXPECT_FALSE(settings().KoYB);
    EXPECT_EQ(ini("Ops", "KoYK"), "False");

    EXPECT_EQ(reply("qt tb"), "1:Quiet time enabled; Punishment set to: Timeban (1 minute)");
    // Switching quiet time off keeps the chosen punishment, so the reply still names it.
    EXPECT_EQ(reply("qt off"), "1:Quiet Time is Disabled. Punishment: Timebanning (1 minute)");

    EXPECT_EQ(reply("cadd wc3"), "");
    EXPECT_EQ(reply("cadd"), "1:Please specify which client you would like to ban.");
    EXPECT_EQ(reply("cadd brood war"), "1:Clientbanning for StarCraft: BW is Enabled.");
    settings().WC3 = true;
    EXPECT_EQ(reply("clientrem wc3"), "1:Clientbanning for WarCraft III is Disabled.");
    EXPECT_EQ(ini("Ops", "WC3"), "False");
    // The list of banned clients is independent of the general switch: Brood War is listed while
    // Enable is False.
    EXPECT_EQ(reply("cb"), "1:Tarrow Clientban: Enable: False; Banned Clients: SC: BroodWar");
    EXPECT_EQ(reply("cb on"), "1:Clientbanning is Enabled.");

    EXPECT_EQ(reply("csl COLO"), "1:Safelisting clan tag [COLO] on join.");
    EXPECT_EQ(ini("Clan", "AutoSafeTag"), "COLO");
    EXPECT_EQ(reply("csl"), "1:Currently auto-safelisting Clan Tag [COLO].");
    EXPECT_EQ(reply("csl off"), "1:Clan auto safelist disabled.");
}

TEST_F(ProtectionCommandsTest, LevelsStatusAndSweeps) {
    EXPECT_EQ(reply("levelban 5"), "1:Level-Ban Set to(5)");
    // A word that is not a number counts as 0.
    EXPECT_EQ(reply("levelkick lots"), "1:Level-Kick Set to(0)");
    EXPECT_EQ(reply("levelmsg Come back at level 5"), "1:LevelBan Message: \"Come back at level 5\"");
    EXPECT_EQ(reply("levelmsg"), "");
    EXPECT_EQ(reply("efp smart"), "1: {Full Lockdown Enabled}");
    EXPECT_EQ(reply("efp nope"), "1:{Full Lockdown Disabled}");
    EXPECT_EQ(say("status").size(), 3);
    // The second status adds lines equal to those already queued; say() still returns them because
    // it counts duplicates.
    EXPECT_TRUE(say("status").first().startsWith("1:OPS:>>"));
    EXPECT_EQ(say("cban Elsewhere"), QStringList{"3:/who Elsewhere"}); // silent for users
    EXPECT_EQ(af().sweepMode(), AntiFlood::SweepMode::Ban);
    // The same sweep entered by the bot's own user is announced in the chat view, where a channel
    // user's command only queued the /who.
    t->commands().DispatchCommand("/ce Elsewhere", t->botName(), true, false, false, false);
    EXPECT_TRUE(chatShows("Sweep-Exiling Channel [Elsewhere]"));
}

} // namespace
