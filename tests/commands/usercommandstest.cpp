/*
 * Sends user-management commands through DispatchCommand and checks the replies, the user database
 * in memory and, where saving matters, users.txt on disk. say() speaks as a chat user and
 * console() as the bot itself; both empty the shared queue first, so a result belongs to one line,
 * while the database keeps its changes from call to call. Tables of cases therefore build a new
 * UserBot for each row, and the longer tests depend on the order of their calls.
 */
#include "support/wiredbot.h"

#include "access/ranktable.h"
#include "commands/usercommands.h"

#include <QRegularExpression>

#include <gtest/gtest.h>


namespace {

using Entries = QList<FakeQueue::Entry>;

// A bot with users of several levels, one of them safelisted.
struct UserBot : WiredBot {
    // The levels are set around Boss at 80: Chief is above, Mod and Pal below. Pal is safelisted
    // in lower case, yet "del Pal" from Mod is refused, so the safelist match ignores case: by
    // level alone, 60 against 10, Mod would win.
    UserBot() {
        t->profile().trigger = ".";
        users().SetUser("Boss", 80, "", "");
        users().SetUser("Chief", 90, "AB", "Chieftain");
        users().SetUser("Mod", 60, "", "");
        users().SetUser("Pal", 10, "", "");
        t->safelist().AddToSafelist("pal");
    }
    UserDatabase& users() { return t->users(); }
    // The replies said for one line, and nothing else queued.
    QStringList say(const QString& line, const QString& speaker = "Boss") {
        queue.queued.clear();
        t->commands().DispatchCommand("." + line, speaker, false, false, false, false);
        return queue.lines();
    }
    QStringList console(const QString& line) {
        queue.queued.clear();
        const qsizetype before = t->chatView().plainText().size();
        t->commands().DispatchCommand("/" + line, t->botName(), true, false, false, false);
        QStringList out = queue.lines();
        // Queued lines come first in the result and shown lines after them, whichever were
        // produced first. The pattern takes off a stamp of digits and colons, such as [10:30:15],
        // and leaves a reply beginning with [bob] whole.
        for (const QString& shown : t->chatView().plainText().mid(before).split("\r\n"))
            if (!shown.isEmpty()) out << QString(shown).remove(QRegularExpression("^\\[[0-9:]+\\] ?"));
        return out;
    }
    QByteArray usersFile() const { return t.readFile("users.txt"); }
};

TEST(UserCommands, AddChecksTheSpeakersAccessAndSaves) {
    struct Case {
        const char* line;
        const char* speaker;
        QStringList replies;
        int bobAccess; // afterwards; 0 when not listed
    };
    const QString range = "The access must be a whole number from 0 to 32767.";
    // Boss has 80, so 79 passes and 80 doesn't: the new access must be below the speaker's own. A
    // missing number counts as 0, while forty, 40.5, -5 and a number beyond the range share one
    // refusal.
    const Case cases[] = {
        {"add bob 40 grunt", "Boss", {"[bob] added to bot with Access: 40, and Rank: grunt"}, 40},
        {"set bob 79", "Boss", {"[bob] added to bot with Access: 79"}, 79},
        {"add bob 80", "Boss", {"You cannot set access higher than yours"}, 0},
        {"add bob 0", "Boss", {"[bob] added to bot with Access: 0"}, 0},
        {"add bob", "Boss", {"[bob] added to bot with Access: 0"}, 0},
        {"add bob forty", "Boss", {range}, 0},
        {"add bob 40.5", "Boss", {range}, 0},
        {"add bob -5", "Boss", {range}, 0},
        {"add bob 99999999999", "Boss", {range}, 0},
        {"add b*b 10", "Boss", {"A user name cannot hold the wildcards * ? or %."}, 0},
        {"add bob\x01 10", "Boss", {"Commands cannot hold control characters."}, 0},
        {"add", "Boss", {}, 0},
        {"add bob 30", "Mod", {"[bob] added to bot with Access: 30"}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UserBot w;
        EXPECT_EQ(w.say(c.line, c.speaker), c.replies);
        EXPECT_EQ(w.users().GetAccess("bob"), c.bobAccess);
        // GetAccess gives 0 both for an unlisted bob and for one added with 0, so the file tells
        // them apart: "add bob 0" must leave an entry, "add bob 80" must not. value(0) is empty
        // when no reply is expected.
        EXPECT_EQ(w.usersFile().contains("\"bob\""), c.replies.value(0).startsWith("[bob] added"));
    }
}

TEST(UserCommands, AddNeverTouchesHigherUsersAndClearsFlagsOfLowerOnes) {
    UserBot w;
    EXPECT_EQ(w.say("add Chief 10"), QStringList{"That user has higher access than you"});
    EXPECT_EQ(w.users().GetAccess("Chief"), 90);
    // Equal access is refused as well, 80 against 80. MyBot, the bot's own name, is protected too,
    // although the fixture gives it no entry.
    EXPECT_EQ(w.say("add Boss 10", "Boss"), QStringList{"That user has higher access than you"});
    EXPECT_EQ(w.say("add MyBot 10"), QStringList{"That user has higher access than you"});

    w.users().SetUser("bob", 20, "CD", "old");
    EXPECT_EQ(w.say("add bob 30"), QStringList{"[bob] added to bot with Access: 30"});
    EXPECT_EQ(w.users().GetFlags("bob"), "");
    EXPECT_EQ(w.users().GetRank("bob"), "old"); // no rank given: the old one stays

    // The console may set any access, above its own 999 too.
    EXPECT_EQ(w.console("add Chief 1000"), (QStringList{"Users file saved (5 users)",
                                                         "[Chief] added to bot with Access: 1000"}));
    EXPECT_EQ(w.users().GetAccess("Chief"), 1000);
}

TEST(UserCommands, RemoveAndRank) {
    struct Case {
        const char* line;
        const char* speaker;
        QStringList replies;
    };
    // "delete b*" would match Boss and bob as a pattern, but is looked up as a plain name. Boss at
    // 80 may change the rank of Chief at 90 but not his flags; Mod at 60 may not change that rank.
    // Safelisting protects Pal from Mod, not from Boss. An empty old value leaves two spaces after
    // "from:", and replies are compared to the last full stop.
    const Case cases[] = {
        {"rem Chief", "Boss", {"That user has higher access than you or is safelisted."}},
        {"del Pal", "Mod", {"That user has higher access than you or is safelisted."}},
        {"remove Pal", "Boss", {"User [Pal] removed"}},
        {"delete b*", "Boss", {"User [b*] not found"}}, // no pattern: nobody else goes
        {"rem", "Boss", {}},
        {"setrank Mod Grunt Two", "Boss", {"User [Mod] changed from:  to: Grunt Two"}},
        {"setrank Chief Peon", "Boss", {"User [Chief] changed from: Chieftain to: Peon"}},
        {"setrank Chief Peon", "Mod", {"That user has higher access or is safelisted."}},
        {"setrank Mod", "Boss", {}},
        {"setflags Mod cd", "Boss", {"User [Mod] changed from:  to: CD"}},
        {"setflag Chief x", "Boss", {"That user has higher access than you"}},
        {"setflags Mod c\"d", "Boss", {"Flags cannot hold double quotes."}},
        {"promote Mod", "Boss", {"Ranks system not activated."}},
        {"demote Mod", "Boss", {"Ranks system not activated"}},
        {"ranks", "Boss", {"ranks system not activated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UserBot w;
        w.users().SetUser("bob", 5, "", "");
        EXPECT_EQ(w.say(c.line, c.speaker), c.replies);
        EXPECT_EQ(w.users().GetAccess("bob"), 5);
        EXPECT_EQ(w.users().GetAccess("Chief"), 90);
    }
}

TEST(UserCommands, FlagsWaitForTheNextSaveWhileRemovalsAndRanksSaveAtOnce) {
    UserBot w;
    w.users().SaveUsers(true);
    w.say("setflags Mod cd");
    EXPECT_EQ(w.users().GetFlags("Mod"), "CD");
    EXPECT_FALSE(w.usersFile().contains("\"CD\""));
    w.say("setrank Mod Grunt");
    // setrank writes the whole database, so the flags that were waiting in memory reach the file
    // with it.
    EXPECT_TRUE(w.usersFile().contains("\"Mod\",60,\"CD\",\"Grunt\""));
    w.say("rem Mod");
    EXPECT_FALSE(w.usersFile().contains("Mod"));
}

TEST(UserCommands, FindingAndDescribing) {
    UserBot w;
    w.users().SetUser("bob", 5, "", "");
    w.users().SetUser("bobby", 6, "X", "r");
    // The space after the access is printed even without flags, so no flags gives "60 | Rank" and
    // flags AB give "90 AB| Rank".
    EXPECT_EQ(w.say("whoami", "Mod"), QStringList{"[Mod] Access: 60 | Rank: None"});
    EXPECT_EQ(w.say("whois Chief"), QStringList{"[Chief] Access: 90 AB| Rank: Chieftain"});
    EXPECT_EQ(w.say("find nobody"), QStringList{"[nobody] was not found."});
    EXPECT_EQ(w.say("whois B*"), (QStringList{"[Boss] {80 } | Rank: None", "[bob] {5 } | Rank: None",
                                              "[bobby] {6 X} | Rank: r", "[3] users found"}));
    EXPECT_EQ(w.say("whois"), QStringList{});
    // From the console the server is asked too.
    EXPECT_EQ(w.console("whois bob"), (QStringList{"/whois bob", "[bob] Access: 5 | Rank: None"}));
    EXPECT_EQ(w.console("whoami"), (QStringList{"/whoami", "[MyBot] was not found."}));
    EXPECT_EQ(w.say("users").value(0).left(7), "Users: ");
    EXPECT_TRUE(w.say("users").last().endsWith("(6 users)"));
}

TEST(UserCommands, WithTheRankTable) {
    UserBot w;
    w.t.writeFile("ranks.txt", "{Chieftan|100|C|True|}\r\n{Shaman|80|S|False|}\r\n"
                               "{Grunt|40|G|False|}\r\n");
    w->settings().RanksFile = true;
    w->ranks().LoadRanks();
    // With no rank in the line, the table supplies one: 45 reaches Grunt at 40 but not Shaman at
    // 80. The access stays 45, and the rank's flag G is set.
    EXPECT_EQ(w.say("add bob 45"), QStringList{"[bob] added to bot with Access: 45, and Rank: Grunt"});
    EXPECT_EQ(w.users().GetFlags("bob"), "G");
    // Promotion moves to the next rank's access, here 80, under the same limit as add: Boss with
    // 80 is refused, the console isn't, and Chief with 90 may then demote bob to 40.
    EXPECT_EQ(w.say("promote bob"), QStringList{"You cannot set access higher than yours"});
    EXPECT_EQ(w.console("promote bob").last(), "[bob] added to bot with Access: 80, and Rank: Shaman");
    EXPECT_EQ(w.say("demote bob", "Chief"),
              QStringList{"[bob] added to bot with Access: 40, and Rank: Grunt"});
    EXPECT_EQ(w.say("setrank bob Grunt", "Boss"),
              QStringList{"[bob] added to bot with Access: 40, and Rank: Grunt"});
    EXPECT_EQ(w.say("ranks"), QStringList{"Chieftan/100, Shaman/80, Grunt/40 (3 ranks)"});
    EXPECT_TRUE(w.console("ranks").contains("Grunt|40|G|False|"));
    EXPECT_EQ(w.say("add b?b 45"), QStringList{"A user name cannot hold the wildcards * ? or %."});
}

// Lines that could carry a second line or a server command never reach a reply.
TEST(UserCommands, ControlCharactersAreRefusedWithoutEcho) {
    for (const char* line : {"whois a\r\n/ban Chief", "add x\n/ban Chief 1", "rem a\rb",
                             "setflags Mod \tX"}) {
        SCOPED_TRACE(line);
        UserBot w;
        EXPECT_EQ(w.say(line), QStringList{"Commands cannot hold control characters."});
        EXPECT_EQ(w.users().GetFlags("Mod"), "");
        EXPECT_EQ(w.users().userCount(), 4);
    }
}

TEST(UserCommands, LongArgumentsAreTakenWhole) {
    UserBot w;
    const QString name(1000, 'n');
    EXPECT_EQ(w.say("add " + name + " 10").value(0).left(20), "[" + QString(19, 'n'));
    EXPECT_EQ(w.users().GetAccess(name), 10);
    EXPECT_EQ(w.say("add bob " + QString(1000, '7')),
              QStringList{"The access must be a whole number from 0 to 32767."});
    // A pattern of stars matches everybody.
    EXPECT_EQ(w.say("whois " + QString(1000, '*')).last(), "[5] users found");
}

} // namespace
