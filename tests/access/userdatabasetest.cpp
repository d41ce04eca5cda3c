#include "support/wiredbot.h"

#include <gtest/gtest.h>

namespace {

TEST(UserDatabase, BotNameAlwaysHas999AndMayActOnAnyone) {
    WiredBot w;
    w->users().SetUser("mybot", 5, "", "");
    w->users().SetUser("Boss", 2000, "", "");
    EXPECT_EQ(w->users().GetAccess("MYBOT"), 999);
    EXPECT_TRUE(w->users().CanActOn("MyBot", "Boss"));
}

TEST(UserDatabase, SetUserKeepsRankOnDefaultAndReusesHoles) {
    WiredBot w;
    UserDatabase& u = w->users();
    u.SetUser("Bob", 40, "A", "Grunt");
    u.SetUser("bob", 50, "B", "Default");
    EXPECT_EQ(u.GetAccess("BOB"), 50);
    EXPECT_EQ(u.GetFlags("bob"), "B");
    EXPECT_EQ(u.GetRank("bob"), "Grunt");
    u.SetUser("bob", 50, "B", "");
    EXPECT_EQ(u.GetRank("bob"), "Grunt");
    u.SetUser("Ann", 10, "", "Default");
    EXPECT_EQ(u.GetRank("ann"), "Default");

    // Fill the 20 starting slots, then one more grows the table by two.
    for (int i = 3; i <= 20; ++i)
        u.SetUser(QStringLiteral("user%1").arg(i), i, "", "");
    EXPECT_EQ(u.slotCount(), 20);
    u.SetUser("extra", 1, "", "");
    EXPECT_EQ(u.slotCount(), 22);
    EXPECT_EQ(u.slot(21).name, "extra");

    EXPECT_EQ(u.RemoveUser("user5"), "User [user5] removed");
    EXPECT_EQ(u.RemoveUser("user5"), "User [user5] not found");
    u.SetUser("hole", 3, "", "");
    EXPECT_EQ(u.slot(5).name, "hole");
    EXPECT_EQ(u.slotCount(), 22);
}

TEST(UserDatabase, Replies) {
    WiredBot w;
    UserDatabase& u = w->users();
    u.SetUser("Bob", 60, "SD", "Grunt");
    u.SetUser("bill", 40, "", "");
    u.SetUser("Ann", 20, "", "");
    EXPECT_EQ(u.DescribeUser("bob"), "[Bob] Access: 60 SD| Rank: Grunt");
    EXPECT_EQ(u.DescribeUser("bill"), "[bill] Access: 40 | Rank: None");
    EXPECT_EQ(u.DescribeUser("zed"), "[zed] was not found.");
    EXPECT_EQ(u.SetUserFlags("bob", "cd"), "User [bob] changed from: SD to: CD");
    EXPECT_EQ(u.SetUserRank("bob", "Shaman"), "User [bob] changed from: Grunt to: Shaman");
    EXPECT_EQ(u.SetUserRank("zed", "x"), "User [zed] not found");

    EXPECT_EQ(u.FindUsers("B*"), "[Bob] {60 CD} | Rank: Shaman\r\n"
                                 "[bill] {40 } | Rank: None\r\n"
                                 "[2] users found");
    EXPECT_EQ(u.FindUsers("a?n"), "Found: [Ann] {20 } | Rank: None\r\n");
    EXPECT_EQ(u.FindUsers("[X]*"), "[[x]*] has no matching usernames.");
    u.SetUser("[x]y", 1, "", "");
    EXPECT_EQ(u.FindUsers("[x]*"), "Found: [[x]y] {1 } | Rank: None\r\n");
}

TEST(UserDatabase, ListUsersBreaksAfterEveryFifth) {
    WiredBot w;
    UserDatabase& u = w->users();
    for (int i = 1; i <= 6; ++i)
        u.SetUser(QStringLiteral("u%1").arg(i), i, "", "");
    EXPECT_EQ(u.ListUsers(),
              "u1 {1}, u2 {2}, u3 {3}, u4 {4}, u5 {5}, \r\nUsers: u6 {6}, (6 users)");
}

TEST(UserDatabase, CanActOnTable) {
    WiredBot w;
    UserDatabase& u = w->users();
    u.SetUser("op", 70, "", "");
    u.SetUser("mod", 60, "", "");
    u.SetUser("peer", 60, "", "");
    u.SetUser("low", 10, "", "");
    w->safelist().AddToSafelist("SafeGuy");
    w->safelist().AddToSafelist("low2");
    u.SetUser("low2", 10, "", "");
    struct Case {
        const char* speaker;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"mod", "low", true},      {"mod", "peer", false},   {"mod", "op", false},
        {"mod", "safeguy", false}, {"op", "safeguy", true},  {"op", "low2", true},
        {"mod", ",,low", true},    {"low", "nobody", true},  {"nobody", "nobody2", false},
        {"mod", "MyBot", false},   {"MyBot", "MyBot", true}, {"op", ",low2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.speaker, c.target).toStdString());
        EXPECT_EQ(u.CanActOn(c.speaker, c.target), c.allowed);
    }
}

TEST(UserDatabase, LoadAndSaveRoundTrip) {
    WiredBot w;
    w.t.writeFile("users.txt", "\"Bob\",60,\"SD\",\"Grunt\"\r\n"
                               "\"ann, the first\",-5,\"\",\"\"\r\n"
                               "  carl  , 40 , \"X\" , \"\"\r\n"
                               "\"\",10,\"\",\"\"\r\n");
    w->users().LoadUsers();
    EXPECT_TRUE(w.t.chatLines().last().endsWith("Users file loaded (4 users)"));
    EXPECT_EQ(w->users().GetAccess("ANN, THE FIRST"), -5);
    EXPECT_EQ(w->users().GetAccess("carl"), 40);
    EXPECT_EQ(w->users().GetFlags("carl"), "X");
    ASSERT_TRUE(w->users().SaveUsers(false));
    EXPECT_EQ(w.t.readFile("users.txt"), "\"Bob\",60,\"SD\",\"Grunt\"\r\n"
                                         "\"ann, the first\",-5,\"\",\"\"\r\n"
                                         "\"carl\",40,\"X\",\"\"\r\n");
    EXPECT_TRUE(w.t.chatLines().last().endsWith("Users file saved (3 users)"));
    w->users().SaveUsers(true);
    EXPECT_TRUE(w.t.chatLines().last().endsWith("Users file saved (3 users)"));
}

TEST(UserDatabase, MissingFileReportsAndLeavesTableEmpty) {
    WiredBot w;
    w->users().SetUser("old", 50, "", "");
    w->users().LoadUsers();
    EXPECT_TRUE(w.t.chatLines().last().contains("Invalid users file: File not found #53"));
    EXPECT_EQ(w->users().GetAccess("old"), 0);
}

TEST(UserDatabase, SaveNeverWritesABrokenRecord) {
    WiredBot w;
    w->users().SetUser("Bob", 60, "", "the \"best\"\r\nrank");
    ASSERT_TRUE(w->users().SaveUsers(true));
    w->users().LoadUsers();
    EXPECT_EQ(w->users().GetAccess("bob"), 60);
    EXPECT_EQ(w->users().GetRank("bob"), "the 'best'  rank");
}

} // namespace
