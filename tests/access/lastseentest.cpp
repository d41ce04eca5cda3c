#include "support/wiredbot.h"

#include "access/lastseen.h"

#include <gtest/gtest.h>

namespace {

struct Seen : WiredBot {
    Seen() : WiredBot("SeenBot") {
        t->profile().trigger = ".";
        for (const char* name : {"alice", "bob", "carl", "dora"})
            t->users().SetUser(name, 20, "", "");
        t->users().SetUser("guest", 10, "", "");
        t->users().SetUser("oper", 40, "", ""); // may use the seen command
    }
    LastSeenList& list() { return t->lastSeen(); }
    void at(int hour, int minute) {
        t.clock().setNow(QDateTime(QDate(2026, 12, 14), QTime(hour, minute)));
    }
    QStringList names() {
        QStringList out;
        for (const auto& e : list().entries())
            out << e.name;
        return out;
    }
    QString seen(const QString& name) {
        queue.queued.clear();
        t->commands().DispatchCommand(".seen " + name, "oper", false, false, false, false);
        return queue.lines().join('|');
    }
};

TEST(LastSeen, RecordsUsersOfEnoughAccessAndAnswersTheSeenCommand) {
    Seen s;
    s.at(9, 5);
    for (int i = 0; i < 5; ++i)
        s.list().UpdateLastSeen("guest"); // below ReqAccess: never
    s.list().UpdateLastSeen("Alice");
    EXPECT_EQ(s.names(), QStringList{"alice"});
    EXPECT_EQ(s.seen("ALICE"), "[ALICE] last seen at 2026-12-14 09:05:00");
    EXPECT_EQ(s.seen("guest"), "[guest] not found in lastseen list.");
    EXPECT_EQ(s.seen("seenbot"), "I'm right here you fool.");
    s->settings().Enabled = false;
    EXPECT_EQ(s.list().LastSeenReply("SeenBot"), "I'm right here you fool.");
    EXPECT_EQ(s.list().LastSeenReply("  "), " ");
}

TEST(LastSeen, AFullListDropsTheUserSeenLongestAgo) {
    Seen s;
    s->settings().MaxUsers = 2;
    s.at(10, 0);
    s.list().UpdateLastSeen("bob");
    s.at(9, 0);
    s.list().UpdateLastSeen("alice");
    s.at(11, 0);
    s.list().UpdateLastSeen("carl");
    EXPECT_EQ(s.names(), (QStringList{"bob", "carl"}));

    Seen unbounded;
    unbounded->settings().MaxUsers = 0;
    for (const char* name : {"dora", "carl", "bob", "alice"})
        unbounded.list().UpdateLastSeen(name);
    EXPECT_EQ(unbounded.names(), (QStringList{"alice", "bob", "carl", "dora"}));
}

TEST(LastSeen, SavedLoadedAndSwitchedOff) {
    Seen s;
    s.at(8, 30);
    s.list().UpdateLastSeen("bob");
    s.list().UpdateLastSeen("alice");
    s->lifecycle().SaveAll();
    EXPECT_EQ(s.t.readFile("lastseen.txt"),
              "alice 2026-12-14 08:30:00\r\nbob 2026-12-14 08:30:00\r\n");
    EXPECT_TRUE(s.t.chatLines().join('\n').contains("LastSeen file saved (2 users)"));

    // A line cut short is left out; the whole ones load.
    s.t.writeFile("lastseen.txt", "Carl 2026-12-14 07:00:00 extra\r\nalice 2026-12-14 08:30:00\r\nbob 2026-1");
    s.list().LoadLastSeen();
    EXPECT_EQ(s.names(), (QStringList{"alice", "carl"}));
    EXPECT_EQ(s.list().LastSeenReply("carl"), "[carl] last seen at 2026-12-14 07:00:00");
    EXPECT_TRUE(s.t.chatLines().join('\n').contains("LastSeen file loaded (2 users)"));

    s.t.writeFile("lastseen.txt", "a 1 1\r\nb 2 2\r\nc 3 3\r\n");
    s->settings().MaxUsers = 2;
    s.list().LoadLastSeen();
    EXPECT_EQ(s.names(), (QStringList{"b", "c"}));
    EXPECT_TRUE(s.t.chatLines().join('\n').contains("LastSeen file trimmed to [2] users;."));

    // Switched off: nothing recorded, the list empties on the next settings load, and
    // Save All leaves the file of the last run alone.
    s.t.writeFile("settings.ini", "[LastSeen]\r\nEnabled=False\r\n");
    s->settingsFile().LoadSettings();
    EXPECT_TRUE(s.names().isEmpty());
    s.list().UpdateLastSeen("dora");
    EXPECT_TRUE(s.names().isEmpty());
    s->lifecycle().SaveAll();
    EXPECT_EQ(s.t.readFile("lastseen.txt"), "a 1 1\r\nb 2 2\r\nc 3 3\r\n");
}

} // namespace
