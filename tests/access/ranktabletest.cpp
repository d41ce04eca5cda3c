#include "support/wiredbot.h"

#include "access/clanranksync.h"
#include "access/ranktable.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kRanks = "{Chieftan|100|CN|True|Hail chief}\r\n"
                          "{Shaman|80|S|True|Welcome ^U}\r\n"
                          "(Grunt|40|G|False|Hi)\r\n"
                          "[Peon]=Grunt\r\n"
                          "[Shaman]=Shaman\r\n"
                          "[Chieftan]=Chieftan\r\n"
                          "ignored line\r\n";

struct RankBot : WiredBot {
    RankBot() {
        t.writeFile("ranks.txt", kRanks);
        t->settings().RanksFile = true;
        t->ranks().LoadRanks();
        t->users().SetUser("Owner", 100, "", "");
    }
};

TEST(Ranks, LoadsLadderAndKeys) {
    RankBot w;
    RankTable& r = w->ranks();
    ASSERT_EQ(r.rankCount(), 3);
    EXPECT_EQ(r.rank(2).name, "Shaman");
    EXPECT_EQ(r.rank(2).access, 80);
    EXPECT_EQ(r.rank(2).flags, "S");
    EXPECT_TRUE(r.rank(2).safelist);
    EXPECT_EQ(r.rank(2).greeting, "Welcome ^U");
    EXPECT_EQ(r.clanKeys().peon, "Grunt");
    EXPECT_TRUE(w.t.chatLines().last().endsWith("Ranks file loaded (3 ranks)"));
    EXPECT_EQ(r.ListRanks(), "Chieftan/100, Shaman/80, Grunt/40 (3 ranks)");
}

TEST(Ranks, ShortAndBadLinesStillMakeRanks) {
    WiredBot w;
    w.t.writeFile("ranks.txt", "{Odd|x|F}\r\n{Fine|10|A|1|Hey}\r\n");
    w->ranks().LoadRanks();
    RankTable& r = w->ranks();
    ASSERT_EQ(r.rankCount(), 2);
    EXPECT_EQ(r.rank(1).name, "Odd");
    EXPECT_EQ(r.rank(1).access, 0);
    EXPECT_EQ(r.rank(1).flags, "F}"); // only the fifth field loses its closing bracket
    EXPECT_FALSE(r.rank(1).safelist);
    EXPECT_EQ(r.rank(1).greeting, "");
    EXPECT_TRUE(r.rank(2).safelist);
    const QString chat = w->chatView().plainText();
    EXPECT_EQ(chat.count("Invalid ranks file: {Odd|x|F}          "), 3);
    EXPECT_EQ(chat.count("Type mismatch (wrong data type in a field)"), 1);
    EXPECT_EQ(chat.count("Not enough fields specified"), 2);
}

TEST(Ranks, MissingFile) {
    WiredBot w;
    w->ranks().LoadRanks();
    EXPECT_TRUE(w.t.chatLines().last().endsWith("No Ranks.txt File Found"));
    EXPECT_EQ(w->ranks().rankCount(), 0);
}

TEST(Ranks, AssignUser) {
    RankBot w;
    RankTable& r = w->ranks();
    EXPECT_EQ(r.AssignUser("bob 45", "Owner", false),
              "[bob] added to bot with Access: 45, and Rank: Grunt");
    EXPECT_EQ(w->users().GetFlags("bob"), "G");
    EXPECT_EQ(r.AssignUser("bob grunt", "Owner", false),
              "[bob] added to bot with Access: 40, and Rank: Grunt");
    EXPECT_EQ(w->users().GetAccess("bob"), 40);
    EXPECT_EQ(r.AssignUser("bob shaman", "Owner", false),
              "[bob] added to bot with Access: 80, and Rank: Shaman(Safelisted)");
    EXPECT_TRUE(w->safelist().IsSafelisted("bob"));
    EXPECT_EQ(r.AssignUser("bob 0", "Owner", false), "[bob] removed from bot.(Not Safelisted)");
    EXPECT_FALSE(w->users().contains("bob"));
    EXPECT_FALSE(w->safelist().IsSafelisted("bob"));
    EXPECT_EQ(r.AssignUser("carl 30 Free Rank", "Owner", false),
              "[carl] added to bot with Access: 30, and Rank: Free Rank");
    EXPECT_EQ(r.AssignUser("carl", "Owner", false), " ");
    EXPECT_EQ(r.AssignUser("x chieftan", "Owner", false),
              "You cannot set access higher than yours");
    w->users().SetUser("peer", 100, "", "");
    EXPECT_EQ(r.AssignUser("peer 10", "Owner", false), "That user has higher access than you");
    EXPECT_EQ(r.AssignUser("peer 10", "MyBot", true), "[peer] added to bot with Access: 10");
    // Saved quietly on every assignment.
    EXPECT_TRUE(w.t.readFile("users.txt").contains("\"carl\",30,\"\",\"Free Rank\""));
}

TEST(Ranks, PromoteAndDemote) {
    RankBot w;
    RankTable& r = w->ranks();
    w->users().SetUser("bob", 40, "G", "Grunt");
    w->users().SetUser("chief", 100, "", "Chieftan");
    w->users().SetUser("free", 10, "", "Typed");
    w->users().SetUser("none", 10, "", "");
    EXPECT_EQ(r.DemoteUser("bob", "Owner", false), "That user is at the lowest rank already");
    EXPECT_EQ(r.PromoteUser("bob", "Owner", false),
              "[bob] added to bot with Access: 80, and Rank: Shaman(Safelisted)");
    EXPECT_EQ(r.PromoteUser("bob", "Owner", false), "You cannot set access higher than yours");
    EXPECT_EQ(r.PromoteUser("chief", "MyBot", true), "That user is at the highest rank already");
    EXPECT_EQ(r.PromoteUser("free", "Owner", false), "User's current rank not found in list");
    EXPECT_EQ(r.PromoteUser("none", "Owner", false), "That user has no rank.");
    EXPECT_EQ(r.PromoteUser("", "Owner", false), " ");
    EXPECT_EQ(r.DemoteUser("bob", "Owner", false),
              "[bob] added to bot with Access: 40, and Rank: Grunt(Not Safelisted)");
}

TEST(Ranks, DumpRanks) {
    RankBot w;
    w->ranks().DumpRanks();
    const QStringList lines = w.t.chatLines();
    EXPECT_TRUE(lines[lines.size() - 6].endsWith("Grunt|40|G|False|Hi"));
    EXPECT_TRUE(lines.last().endsWith("Chieftan=Chieftan"));
}

TEST(ClanRankSync, WithoutRankTable) {
    WiredBot w;
    w->settings().AutoClanRank = true;
    w->settings().ClanRankChange = true;
    ClanRankSync& s = w->clanRankSync();
    s.SyncClanRank("Newbie", "Peon");
    EXPECT_EQ(w->users().GetAccess("newbie"), 20);
    EXPECT_EQ(w->users().GetFlags("newbie"), "C");
    EXPECT_TRUE(w.t.chatLines().last().endsWith(">>[Clan] Added (Newbie) to Bot - Peon Access"));
    s.SyncClanRank("Newbie", "Shaman");
    EXPECT_EQ(w->users().GetAccess("newbie"), 80);
    EXPECT_EQ(w->users().GetRank("newbie"), "Shaman");
    EXPECT_TRUE(w.t.chatLines().last().endsWith(">>[Clan] Updated Newbie to Shaman Access"));
    w->users().SetUser("manual", 50, "", "");
    s.SyncClanRank("manual", "Chieftan");
    EXPECT_EQ(w->users().GetAccess("manual"), 50); // not clan-managed
    s.SyncClanRank("x", "Overlord");
    EXPECT_FALSE(w->users().contains("x"));

    s.RemoveDepartedClanMembers({"someone"});
    EXPECT_FALSE(w->users().contains("newbie"));
    EXPECT_TRUE(w->users().contains("manual"));
}

TEST(ClanRankSync, WithRankTable) {
    RankBot w;
    w->settings().AutoClanRank = true;
    w->settings().ClanRankChange = true;
    ClanRankSync& s = w->clanRankSync();
    s.SyncClanRank("Member", "Shaman");
    EXPECT_EQ(w->users().GetAccess("member"), 80);
    EXPECT_TRUE(
        w.t.chatLines().last().endsWith(">>[Clan] Added (Member) to Bot - Shaman Rank[Shaman]"));
    w->users().SetUser("tagged", 80, "C", "Shaman");
    s.SyncClanRank("tagged", "Shaman");
    EXPECT_EQ(w->users().GetAccess("tagged"), 80);
    s.SyncClanRank("tagged", "Chieftan");
    EXPECT_EQ(w->users().GetAccess("tagged"), 100);
    EXPECT_EQ(w->users().GetFlags("tagged"), "CN");
    EXPECT_TRUE(
        w.t.chatLines().last().endsWith(">>[Clan] Updated tagged to Chieftan Rank[Chieftan]"));
}

} // namespace
