#include "support/wiredbot.h"

#include <gtest/gtest.h>

namespace {

using Ban = FakeChannel::Ban;

TEST(BanEnforcer, BanlistReasonAndTagBans) {
    WiredBot w;
    w->banlist().AddToBanlist("Flooder", "flooder");
    w->banlist().AddToBanlist("quiet", "");
    w->tagBans().AddTagBan("[clan]*");
    w->users().SetUser("[clan]boss", 70, "", "");
    BanEnforcer& e = w->banEnforcer();

    EXPECT_TRUE(e.CheckBanlist("flooder"));
    EXPECT_TRUE(e.CheckBanlist("Quiet"));
    EXPECT_TRUE(e.CheckBanlist("[Clan]x"));
    EXPECT_FALSE(e.CheckBanlist("[clan]boss"));
    EXPECT_FALSE(e.CheckBanlist("clanx"));
    EXPECT_TRUE(e.CheckTagBans("someone", "[CLAN]"));
    EXPECT_EQ(w.channel.bans, (QList<Ban>{{"flooder", "flooder[ShitListed]", true},
                                          {"Quiet", "[ShitListed]", true},
                                          {"[Clan]x", "Tag[[clan]*]", true},
                                          {"someone", "Tag[[clan]*]", true}}));
}

TEST(BanEnforcer, StarTagBansEveryoneBelowSeventy) {
    WiredBot w;
    w->tagBans().AddTagBan("*");
    w->users().SetUser("op", 70, "", "");
    w->users().SetUser("mod", 69, "", "");
    EXPECT_TRUE(w->banEnforcer().CheckTagBans("mod", ""));
    EXPECT_TRUE(w->banEnforcer().CheckTagBans("guest", ""));
    EXPECT_FALSE(w->banEnforcer().CheckTagBans("op", ""));
}

TEST(BanEnforcer, AutoBan) {
    WiredBot w;
    w->recentBans().AddRecentBan("Back");
    BanEnforcer& e = w->banEnforcer();

    // Recently banned, budget low and ops held: sent at once, past the queue.
    w.channel.ops = true;
    w.queue.budget = 149;
    w.queue.delay = 500;
    EXPECT_TRUE(e.AutoBan("back"));
    EXPECT_EQ(w.queue.sentNow, QStringList{"/ban back [AutoBan]"});
    EXPECT_EQ(w.queue.charged, QList<int>{int(QString("/ban back [AutoBan]").size())});
    EXPECT_EQ(w.queue.budget, 449);

    // Budget too high: through the protections' ban.
    EXPECT_TRUE(e.AutoBan("BACK"));
    EXPECT_EQ(w.channel.bans, (QList<Ban>{{"BACK", "AutoBan", true}}));

    // Diablo II logons put "*" before the name.
    w.queue.budget = 0;
    w->setLogonProduct("VD2D");
    EXPECT_TRUE(e.AutoBan("back"));
    EXPECT_EQ(w.queue.sentNow.last(), "/ban *back [AutoBan]");

    // In the channel's banned list only.
    w.channel.banned.insert("other");
    EXPECT_TRUE(e.AutoBan("Other"));
    EXPECT_EQ(w.channel.bans.last(), (Ban{"Other", "AutoBan", true}));
    EXPECT_FALSE(e.AutoBan("stranger"));
}

TEST(BanEnforcer, BanNotices) {
    WiredBot w;
    w.channel.ops = true;
    w->safelist().AddToSafelist("friend");
    w->settings().AutoRejoin = true;
    w->settings().BackupChannel = "Backup";
    w->profile().home = "Home";
    BanEnforcer& e = w->banEnforcer();

    e.HandleBanNotice("Bob was banned by Alice.");
    EXPECT_TRUE(w.channel.banned.contains("bob"));
    EXPECT_TRUE(w->recentBans().contains("bob"));
    e.HandleBanNotice("friend was banned by Alice.");
    EXPECT_FALSE(w->recentBans().contains("friend"));

    e.HandleBanNotice("MyBot was banned by Alice.");
    EXPECT_EQ(w.queue.clears, 1);
    EXPECT_EQ(w.queue.queued, (QList<FakeQueue::Entry>{{"/j Backup", 1}}));
    EXPECT_FALSE(w.channel.banned.contains("mybot"));

    w.queue.queued.clear();
    e.HandleBanNotice("Bob was unbanned by Alice.");
    EXPECT_FALSE(w->recentBans().contains("bob"));
    EXPECT_FALSE(w.channel.banned.contains("bob"));
    EXPECT_EQ(w.channel.timebansCleared, QStringList{"Bob"});
    e.rememberUnbanner("Carol");
    e.HandleBanNotice("Dan was unbanned by Alice.");
    EXPECT_EQ(w.queue.lines(), (QStringList{"/w Bob You were unbanned by Alice",
                                            "/w Dan You were unbanned by Carol"}));
    EXPECT_TRUE(e.unbanner().isEmpty());

    w.queue.queued.clear();
    e.HandleBanNotice("MyBot was kicked out of the channel by Alice.");
    EXPECT_EQ(w.queue.queued,
              (QList<FakeQueue::Entry>{{"/j Home", 2}, {"", 1}, {"", 1}, {"", 1}, {"", 1}}));

    e.HandleBanNotice("Eve is your new designated heir.");
    EXPECT_EQ(w.channel.heir, "Eve");
    e.HandleBanNotice("Users in channel x:");
    EXPECT_TRUE(w.channel.sweepLines.isEmpty());
    w.channel.sweeping = true;
    e.HandleBanNotice("Users in channel x:");
    EXPECT_EQ(w.channel.sweepLines, QStringList{"Users in channel x:"});
    e.HandleBanNotice(""); // never crashes on an empty notice
}

TEST(BanEnforcer, UnbanWhisperOffAndShortNotice) {
    WiredBot w;
    w->settings().WhisperUnbanned = false;
    w->banEnforcer().HandleBanNotice("x was unbanned");
    EXPECT_TRUE(w.queue.queued.isEmpty());
    w->settings().WhisperUnbanned = true;
    w->banEnforcer().HandleBanNotice("x was unbanned");
    EXPECT_EQ(w.queue.lines(), QStringList{"/w x You were unbanned by "});
}

} // namespace
