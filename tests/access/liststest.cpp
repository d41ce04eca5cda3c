#include "support/wiredbot.h"

#include <gtest/gtest.h>

namespace {

TEST(Safelist, RemovingFromTheMiddleKeepsEveryNameFound) {
    WiredBot w;
    SafeList& s = w->safelist();
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names << QStringLiteral("User%1").arg((i * 37) % 200);
    for (const QString& n : names)
        s.AddToSafelist(n);
    s.AddToSafelist("user5"); // already there
    EXPECT_EQ(s.names().size(), 200);
    EXPECT_EQ(s.RemoveFromSafelist("USER100"), "User [USER100] removed");
    EXPECT_EQ(s.RemoveFromSafelist("user100"), "User [user100] not found");
    for (const QString& n : names)
        EXPECT_EQ(s.IsSafelisted(n), n != "User100") << n.toStdString();
    EXPECT_TRUE(std::is_sorted(s.names().begin(), s.names().end()));
}

TEST(Safelist, ListingFormat) {
    WiredBot w;
    SafeList& s = w->safelist();
    EXPECT_EQ(s.ListSafelist(), "(0 users)");
    for (const char* n : {"e", "b", "a", "d", "c"})
        s.AddToSafelist(n);
    EXPECT_EQ(s.ListSafelist(), "a, b, c, d, \r\nSafelist: e(5 users)");
}

TEST(Banlist, ListingAndRemoval) {
    WiredBot w;
    BanList& b = w->banlist();
    b.AddToBanlist("a", "");
    b.AddToBanlist("B", "Reason Kept");
    EXPECT_EQ(b.ListBanlist(), "a, b(2 users)");
    b.AddToBanlist("b", "other");
    EXPECT_EQ(b.reason("B"), "Reason Kept");
    b.AddToBanlist("c", "");
    b.AddToBanlist("d", "");
    EXPECT_EQ(b.ListBanlist(), "a, b, c, d\r\nShitListed: (4 users)");
    EXPECT_EQ(b.RemoveFromBanlist("A"), "User [A] removed");
    EXPECT_EQ(b.RemoveFromBanlist("a"), "User [a] not found");
    EXPECT_EQ(b.ListBanlist(), "b, c, d(3 users)");
    EXPECT_TRUE(b.IsBanlisted("D"));
    EXPECT_EQ(b.reason("b"), "Reason Kept");
}

TEST(TagBans, DuplicatesAndFirstSlotWins) {
    WiredBot w;
    TagBans& t = w->tagBans();
    t.AddTagBan("*X*");
    t.AddTagBan("*x*");
    t.AddTagBan("a*");
    EXPECT_EQ(t.tagCount(), 3);
    EXPECT_EQ(t.firstMatch("axe"), 0);
    EXPECT_EQ(t.RemoveTagBan("*X*"), "Tag [*X*] removed");
    EXPECT_EQ(t.tagCount(), 2);
    EXPECT_EQ(t.firstMatch("axe"), 1);
    EXPECT_EQ(t.RemoveTagBan("nope"), "Tag [nope] not found");
    // The freed first slot takes the next addition.
    t.AddTagBan("z?");
    EXPECT_EQ(t.pattern(0), "z?");
    EXPECT_EQ(t.ListTagBans(), "z?, *x*, a*(3 tags)");
}

TEST(RecentBans, CutToTenSlotsWhenOverAHundred) {
    WiredBot w;
    RecentBans& r = w->recentBans();
    auto name = [](int i) { return QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')); };
    // Growing by two from nothing: 101 names stand in 102 slots, one of them free.
    for (int i = 0; i < 101; ++i)
        r.AddRecentBan(name(i));
    EXPECT_EQ(r.slotCount(), 102);
    EXPECT_EQ(r.names().size(), 101);
    // The next addition first keeps the first ten slots in sort order: the free slot
    // (free slots sort first) and the nine first names; then the new name takes the free slot.
    r.AddRecentBan("zz");
    QStringList expected;
    for (int i = 0; i < 9; ++i)
        expected << name(i);
    expected << "zz";
    EXPECT_EQ(r.names(), expected);
    EXPECT_EQ(r.slotCount(), 10);
}

TEST(RecentBans, GatewaySuffixAndBannedList) {
    WiredBot w;
    RecentBans& r = w->recentBans();
    r.AddRecentBan("Bob@Azeroth");
    r.AddRecentBan("bobby");
    w.channel.banned.insert("bob");
    r.RemoveRecentBan("BOB");
    EXPECT_FALSE(r.contains("bob@azeroth"));
    EXPECT_TRUE(r.contains("bobby"));
    EXPECT_FALSE(w.channel.banned.contains("bob"));
    r.AddRecentBan("");
    EXPECT_EQ(r.names(), QStringList{"bobby"});
}

} // namespace
