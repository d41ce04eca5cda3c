#include "support/wiredbot.h"

#include "access/timebantable.h"
#include "commands/moderationcommands.h"

#include <gtest/gtest.h>

// Readable queue entries in failure messages.

namespace {

using Entry = FakeQueue::Entry;
using Entries = QList<Entry>;

// A bot in a channel it holds operator status in, with users of every kind.
struct ModBot : WiredBot {
    ModBot() : WiredBot("FloodBot") {
        t->profile().trigger = ".";
        channel.ops = true;
        t->users().SetUser("Boss", 80, "", "");
        t->users().SetUser("Peer", 80, "", "");
        t->users().SetUser("Chief", 90, "", "");
        t->users().SetUser("FloodChief", 90, "", "");
        t->users().SetUser("Mod", 60, "", "");
        t->safelist().AddToSafelist("pal");
        t->safelist().AddToSafelist("floodpal");
    }
    void say(const QString& line, const QString& speaker = "Boss") {
        t->commands().DispatchCommand("." + line, speaker, false, false, false, false);
    }
    void console(const QString& line) {
        t->commands().DispatchCommand("/" + line, t->botName(), true, false, false, false);
    }
    void member(const QString& name, std::uint32_t flags = 0) {
        t->channelList().AddUser(name, 20, "STAR", flags, "RATS 0 0");
    }
    // Server commands and replies in the order they were queued.
    Entries take() {
        Entries out = queue.queued;
        queue.queued.clear();
        return out;
    }
};

TEST(ModerationCommands, SingleTargets) {
    struct Case {
        QString line;
        Entries expected;
        const char* speaker = "Boss";
    };
    const QString refused = "That user has higher access or is safelisted";
    const QString longReason(500, 'r');
    const Case cases[] = {
        {"ban bob spamming", {{"/ban bob spamming", 3}}},
        {"b Bob", {{"/ban Bob", 3}}},
        {"ban Peer x", {{refused, 1}}},
        {"ban Chief", {{refused, 1}}},
        {"ban pal", {{refused, 1}}},          // safelisted: never banned
        {"ban FloodBot", {{refused, 1}}},     // the bot itself
        {"ban ,,Chief", {{refused, 1}}},      // leading commas do not hide a name
        {"ipban *pal", {{refused, 1}}},       // nor does the account form's "*"
        {"exile *,Chief", {{refused, 1}}},
        {"fban *FloodBot", {{refused, 1}}},
        {"ban [bob] x", {{"/ban [bob] x", 3}}},
        {"ban bob " + longReason, {{"/ban bob " + longReason, 3}}},
        {"ban ?lood1", {{"/ban ?lood1", 3}}}, // no group without "*" or "%"
        {"kick bob", {{"/kick bob", 2}}},
        {"k Chief", {{refused + ".", 1}}},
        {"kick Mod x", {{"/kick Mod x", 2}}, "Mod"},   // oneself, whatever the access
        {"kick bob\"", {{refused + ".", 1}}},
        {"kick pal", {{"/kick pal", 2}}},              // kicks may touch the safelisted
        {"squelch bob", {{"/squelch bob bob", 2}, {" I have attempted to squelch bob", 1}}},
        {"squelch Chief", {{refused, 1}}},
        {"unsquelch bob", {{"/unsquelch bob", 2}, {"I have attempted to unsquelch bob", 1}}},
        {"unban bob", {{"/unban bob", 2}}},
        {"ipban bob x", {{"/ban bob x", 3}, {"/squelch bob", 3}, {"[bob] IPbanned", 1}}},
        {"ipban pal", {{refused, 1}}},
        {"unipban bob", {{"/unban bob", 3}, {"/unsquelch bob", 3}, {"[bob] unIPbanned", 1}}},
        {"exile bob", {{"/ban bob [Exiled]", 3}, {"/squelch bob", 3}, {"[bob] Exiled", 1}}},
        {"exile Chief", {{refused, 1}}},
        {"unexile nobody", {{"User [nobody] not found", 1}}},
        {"designate bob", {{"/designate bob", 1}, {"I have designated [bob]", 1}}},
        {"join Lobby Two", {{"/j Lobby Two", 1}}},
        {"safecheck pal", {{"User [pal] is safelisted", 1}}},
        {"safecheck bob", {{"User [bob] not safelisted", 1}}},
        {"safecheck", {}},
        // Extra words go where the command puts its rest, or nowhere.
        {"unsquelch bob extra words", {{"/unsquelch bob", 2},
                                       {"I have attempted to unsquelch bob", 1}}},
        {"safecheck pal extra", {{"User [pal] is safelisted", 1}}},
        {"exile bob extra", {{"/ban bob [Exiled]", 3}, {"/squelch bob", 3}, {"[bob] Exiled", 1}}},
        // Missing targets leave the command unanswered.
        {"ban", {}}, {"kick", {}}, {"squelch", {}}, {"unban", {}}, {"exile", {}},
        {"timeban", {}}, {"lastban", {}}, {"designate", {}}, {"ipban", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ModBot w;
        w.say(c.line, c.speaker);
        EXPECT_EQ(w.take(), c.expected);
    }
}

TEST(ModerationCommands, ListedSideEffects) {
    ModBot w;
    w.say("exile Bob");
    EXPECT_TRUE(w->banlist().IsBanlisted("bob"));
    EXPECT_TRUE(w->recentBans().contains("bob"));
    w.take();
    w.say("unexile bob");
    EXPECT_EQ(w.take(), (Entries{{"/unban bob", 3}, {"/unsquelch bob", 3}, {"[bob] Unexiled", 1}}));
    EXPECT_FALSE(w->banlist().IsBanlisted("bob"));
    EXPECT_FALSE(w->recentBans().contains("bob"));

    w.say("fban bob go away");
    EXPECT_EQ(w.channel.bans, (QList<FakeChannel::Ban>{{"bob", "go away", true}}));
    w.say("fban pal x");
    EXPECT_EQ(w.channel.bans.size(), 1);
}

TEST(ModerationCommands, WithoutOps) {
    const struct {
        const char* line;
        const char* reply; // nullptr: unanswered
    } cases[] = {
        {"ban bob", "I don't have ops."},   {"kick bob", "I don't have ops."},
        {"unban bob", "I don't have ops."}, {"lastban 1", "I don't have ops."},
        {"designate bob", "I don't have ops."}, {"op bob", "I don't have ops"},
        {"timeban bob", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ModBot w;
        w.channel.ops = false;
        w.say(c.line);
        EXPECT_EQ(w.take(), (c.reply ? Entries{{c.reply, 1}} : Entries{}));
    }
}

TEST(ModerationCommands, GiveOpsOnlyAsTheOnlyOperator) {
    ModBot w;
    w.member("FloodBot", 0x02);
    w.say("op Chief");
    EXPECT_EQ(w.take(), (Entries{{"/designate Chief", 2}, {"/rejoin", 1}}));
    w.member("Other", 0x02);
    w.say("giveup Chief");
    EXPECT_EQ(w.take(),
              (Entries{{"I'm cannot give ops while another person holds moderation status!", 1}}));
}

// Wildcard groups ---------------------------------------------------------------------

struct GroupBot : ModBot {
    GroupBot() {
        for (const char* name : {"flood1", "other", "flood2", "FloodChief", "floodpal", "FloodBot"})
            member(name);
        member("floodop", 0x02);
        member("[flood]x");
    }
};

TEST(ModerationCommands, WildcardBanActsOnExactlyTheMatchingMembersItMay) {
    GroupBot w;
    w.say("ban flood*");
    EXPECT_EQ(w.take(), (Entries{{"/ban flood1 flood*", 3},
                                 {"/ban flood2 flood*", 3},
                                 {"3 users not banned (due to access or safelist)", 1}}));
    // The console may act on higher access, never on the bot or the safelisted.
    w.console("ban flood* bye now");
    EXPECT_EQ(w.take(), (Entries{{"/ban flood1 bye now", 3},
                                 {"/ban flood2 bye now", 3},
                                 {"/ban FloodChief bye now", 3}}));
    EXPECT_TRUE(w.t.chatLines().join('\n').contains(
        "2 users not banned (due to access or safelist)"));
}

TEST(ModerationCommands, WildcardReplies) {
    struct Case {
        const char* line;
        Entries expected;
    };
    const Case cases[] = {
        {"ban zz*", {{"No users found", 1}}},
        {"kick zz*", {{"No users found.", 1}}},
        {"ban [flood]*", {{"/ban [flood]x [flood]*", 3}}}, // brackets match themselves
        {"ban [f]*", {{"No users found", 1}}},
        {"ban ?lood1*", {{"/ban flood1 ?lood1*", 3}}},
        {"kick flood* out", {{"/kick flood1 out", 2}, {"/kick flood2 out", 2},
                             {"/kick floodpal out", 2},
                             {"2 users not kicked (due to access or safelist).", 1}}},
        {"squelch other*", {{"/squelch other other*", 2}, {"I have attempted to squelch other", 1}}},
        {"squelch flood1*", {{"/squelch flood1 flood1*", 2},
                             {"I have attempted to squelch flood1", 1}}},
        // A position range selects by place; one that is not a number selects nobody.
        {"ban %2-3 go", {{"/ban other go", 3}, {"/ban flood2 go", 3}}},
        {"ban %", {{"Invalid member range [%]: use %first or %first-last", 1}}},
        {"ban %abc", {{"Invalid member range [%abc]: use %first or %first-last", 1}}},
        {"kick %2-x", {{"Invalid member range [%2-x]: use %first or %first-last", 1}}},
        {"tb %-", {{"Invalid member range [%-]: use %first or %first-last", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GroupBot w;
        w.say(c.line);
        EXPECT_EQ(w.take(), c.expected);
    }
}

TEST(ModerationCommands, WildcardRepliesAreSilentInFloodMode) {
    GroupBot w;
    w->channel().FloodMode = 1;
    w.say("ban zz*");
    w.say("ban flood*");
    EXPECT_EQ(w.take(), (Entries{{"/ban flood1 flood*", 3}, {"/ban flood2 flood*", 3}}));
}

TEST(ModerationCommands, WildcardUnbanAndUnsquelch) {
    GroupBot w;
    w->channelList().AddBanned("flood9");
    w->channelList().AddBanned("other9");
    w.say("unban flood*");
    EXPECT_EQ(w.take(), (Entries{{"/unban flood9", 3}}));
    EXPECT_FALSE(w->channelList().isBanned("flood9"));
    w.member("mute", 0x20);
    w.say("unsquelch m*");
    EXPECT_EQ(w.take(), (Entries{{"/unsquelch mute m*", 2}, {"I have attempted to unsquelch mute", 1}}));
}

// Timebans and lastban ------------------------------------------------------------------

TEST(ModerationCommands, Timebans) {
    struct Case {
        const char* line;
        const char* ban;
        int seconds;
    };
    const Case cases[] = {
        {"timeban bob", "/ban bob Timeban [10 minutes] ", 600},
        {"tb bob 1.5 flooding hard", "/ban bob Timeban [1.5 minutes] flooding hard", 90},
        {"tb bob 0 x", "/ban bob Timeban [10 minutes] x", 600},
        {"tb bob soon", "/ban bob Timeban [10 minutes] ", 600},
        {"tb bob -5", "/ban bob Timeban [10 minutes] ", 600},
        {"tb bob 1e300", "/ban bob Timeban [1e+300 minutes] ", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ModBot w;
        w.say(c.line);
        EXPECT_EQ(w.take(), (Entries{{c.ban, 3}}));
        EXPECT_EQ(w->timebans().secondsLeft("BOB"), c.seconds);
    }
    ModBot w;
    w.say("tb bob 1");
    w.say("tb bob 5"); // a running timeban is not extended
    EXPECT_EQ(w->timebans().secondsLeft("bob"), 60);
    w.say("tb Chief");
    w.say("tb pal");
    EXPECT_EQ(w->timebans().secondsLeft("chief"), -1);
    EXPECT_EQ(w->timebans().secondsLeft("pal"), -1);
}

TEST(ModerationCommands, WildcardTimeban) {
    GroupBot w;
    w.say("tb flood* 2 calm down");
    EXPECT_EQ(w.take(), (Entries{{"/ban flood1 Timeban [2 minutes] calm down", 3},
                                 {"/ban flood2 Timeban [2 minutes] calm down", 3},
                                 {"3 users not banned (due to access or safelist)", 1}}));
    EXPECT_EQ(w->timebans().secondsLeft("flood2"), 120);
    EXPECT_EQ(w->timebans().secondsLeft("floodchief"), -1);
    w.say("timebans");
    EXPECT_EQ(w.take(), (Entries{{"Timebans:flood1/120, flood2/120(2 users)", 1}}));
}

TEST(ModerationCommands, LastbanTakesTheLatestJoiners) {
    ModBot w;
    for (const char* name : {"a1", "a2", "a3", "Chief", "a5"})
        w.member(name);
    w.say("lastban 2");
    EXPECT_EQ(w.take(), (Entries{{"/ban a5 Last 2", 3},
                                 {"1 users not banned (due to access or safelist).", 1}}));
    w.say("lb 3 bye");
    EXPECT_EQ(w.take(), (Entries{{"/ban a3 bye", 3}, {"/ban a5 bye", 3},
                                 {"1 users not banned (due to access or safelist).", 1}}));
    w.say("lb 6");
    EXPECT_EQ(w.take(), (Entries{{"There aren't that many users in the channel", 1}}));
    w.say("lb x");
    EXPECT_EQ(w.take(), (Entries{{"No users found", 1}}));
}

// The lists --------------------------------------------------------------------------------

TEST(ModerationCommands, SafelistCommands) {
    ModBot w;
    w.channel.addBanned("newpal");
    w->banlist().AddToBanlist("newpal", "old");
    w->recentBans().AddRecentBan("newpal");
    w.say("safeadd NewPal");
    EXPECT_EQ(w.take(), (Entries{{"/unban NewPal", 1}, {"[NewPal] added to the safelist.", 1}}));
    EXPECT_TRUE(w->safelist().IsSafelisted("newpal"));
    EXPECT_FALSE(w->banlist().IsBanlisted("newpal"));
    EXPECT_FALSE(w->recentBans().contains("newpal"));
    EXPECT_TRUE(w.t.readFile("safelist.txt").contains("newpal"));

    w.say("safedel Chief");
    EXPECT_EQ(w.take(), (Entries{{"That user has higher access", 1}}));
    w.say("safedel newpal");
    EXPECT_EQ(w.take(), (Entries{{"User [newpal] removed", 1}}));
    w.say("safedel");
    EXPECT_TRUE(w.take().isEmpty());
    w.say("safelist");
    EXPECT_TRUE(w.take().value(0).line.startsWith("Safelist: "));
}

TEST(ModerationCommands, BanlistAndTagCommands) {
    ModBot w;
    w.say("shitlist Bob flooding");
    EXPECT_EQ(w.take(), (Entries{{"/ban Bob flooding [Shitlist]", 3},
                                 {"[Bob] added to the shitlist.", 1}}));
    EXPECT_EQ(w->banlist().reason("bob"), "flooding");
    EXPECT_TRUE(w.t.readFile("banlist.txt").contains("bob"));
    const QString refused = "You do not have sufficient access or the user is safelisted";
    w.say("sl pal");
    w.say("sl Chief");
    w.say("sl *pal");
    w.console("sl *FloodBot");
    w.console("sl ,*pal x");
    EXPECT_EQ(w.take(), (Entries{{refused, 1}, {refused, 1}, {refused, 1}}));
    EXPECT_EQ(w.t.chatLines().filter(refused).size(), 2); // the console's replies
    EXPECT_FALSE(w->banlist().IsBanlisted("*pal"));
    w.say("shitdel bob");
    EXPECT_EQ(w.take(), (Entries{{"/unban bob", 3}, {"User [bob] removed", 1}}));
    EXPECT_EQ(w->banEnforcer().unbanner(), "Boss");

    w.member("tagged");
    w.say("tagban tag*");
    EXPECT_EQ(w.take(), (Entries{{"[tag*] added to tagbans.", 1}}));
    EXPECT_EQ(w.channel.bans.value(0).name, "tagged"); // members already here are checked
    w.say("tagdel tag*");
    EXPECT_EQ(w.take(), (Entries{{"Tag [tag*] removed", 1}}));
    w.say("tagban *pal"); // a pattern, not the account form of the safelisted pal
    EXPECT_EQ(w.take(), (Entries{{"[*pal] added to tagbans.", 1}}));

    w->channelList().AddUser("Clanner", 10, "WAR3", 0, "3RAW 1R3W 5 OLOC");
    w.say("hatelist Clanner");
    EXPECT_EQ(w.take(), (Entries{{"/ban Clanner [Shitlist]", 3},
                                 {"Clanner was shitlisted and Clan COLO was tagbanned.", 1}}));
    w.say("hatelist Loner");
    EXPECT_EQ(w.take(), (Entries{{"/ban Loner [Shitlist]", 3}, {"Loner was shitlisted.", 1}}));
}

TEST(ModerationCommands, BannedListCommands) {
    ModBot w;
    w->channelList().AddBanned("x1");
    w.channel.addBanned("x1");
    w.say("bancount");
    w.say("isbanned X1");
    w.say("isbanned y");
    w.say("cbl");
    EXPECT_EQ(w.take(), (Entries{{"1 users have been banned.", 1},
                                 {"X1 is on the autoban list.", 1},
                                 {"y isn't banned.", 1},
                                 {"Cleared banned list.", 1}}));
    EXPECT_TRUE(w.channel.banned.isEmpty());
}

} // namespace
