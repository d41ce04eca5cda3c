/*
 * Checks who may use a command word, from a built-in table of levels with Access.ini laid over it.
 * Most tests ask the dispatcher directly; the one that sends real lines uses recording handlers to
 * show that a refused line neither runs nor reaches the server. Access.ini is written while the
 * bot runs, and the next check already follows it.
 */
#include "support/wiredbot.h"

#include <gtest/gtest.h>

namespace {

struct AccessBot : WiredBot {
    AccessBot() {
        t->profile().trigger = ".";
        t->commands().registry() = CommandRegistry(); // only the recorders below answer
        for (const char* word : {"ban", "b", "about", "ver", "kick", "custom"})
            t->commands().registry().add(CommandRegistry::Set::Moderation, {word},
                                         [this](CommandContext& c) {
                                             // Records the word as it was typed, so "b" and "ban"
                                             // can be told apart.
                                             ran << c.word + "@" + c.speaker;
                                             return QStringLiteral(" ");
                                         });
    }
    bool may(const QString& speaker, const QString& word) {
        return t->commands().CheckCommandAccess(speaker, word);
    }
    QStringList ran;
};

TEST(AccessTable, BuiltInLevels) {
    struct Case {
        const char* word;
        int access;
    };
    // The last row is a word the table does not know: it gets level 0, not a refusal.
    const Case cases[] = {
        {"cls", 900},  {"show", 900},    {"setpass", 100},    {"useitunes", 100}, {"sethome", 90},
        {"fw", 90},    {"smartban", 80}, {"j", 80},           {"tagbans", 70},    {"greetmsg", 70},
        {"ban", 60},   {"b", 60},        {"whispercmds", 60}, {"kick", 50},       {"lw", 50},
        {"music", 40}, {"kill", 30},     {"about", 20},       {"say", 20},        {"whoami", 10},
        {"inbox", 0},  {"clear", 0},     {"gamelist", 0},     {"anything", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessTable::builtInAccess(c.word), c.access) << c.word;
}

TEST(AccessTable, IniOverridesApplyToTheExactWord) {
    AccessBot w;
    w->users().SetUser("Sixty", 60, "", "");
    w->users().SetUser("Seventy", 70, "", "");
    w->users().SetUser("Flagged", 5, "xAB", "");
    w->users().SetUser("Low", 10, "", "");
    // b=70 shuts out level 60, although the built-in level of b is 60, and leaves the word ban to
    // its own entry. X under Flags disables a word even for the bot itself.
    w.t.writeFile("Access.ini", "[Numeric]\r\nb=70\r\nabout=0\r\nver=100\r\ncustom=abc\r\n\r\n"
                                "[Flags]\r\nban=X\r\nkick=AB\r\nabout=B\r\n");
    EXPECT_FALSE(w.may("Sixty", "b"));
    EXPECT_TRUE(w.may("Seventy", "b"));
    EXPECT_FALSE(w.may("Seventy", "ban"));
    EXPECT_FALSE(w.may("MyBot", "ban"));
    EXPECT_TRUE(w.may("Flagged", "kick"));
    EXPECT_FALSE(w.may("Low", "kick"));
    EXPECT_TRUE(w.may("Flagged", "about")); // a Flags entry still applies
    EXPECT_FALSE(w.may("Low", "about"));    // Numeric cannot lower it
    // Level 10 was too low for about, whose built-in level is 20.
    w->users().SetUser("Low", 20, "", "");
    EXPECT_TRUE(w.may("Low", "ver"));    // nor raise it
    EXPECT_TRUE(w.may("Low", "custom")); // not a number: the built-in 0 holds

    // The console is refused a disabled word, and edits count at once.
    w->commands().DispatchCommand("/ban x", "", true, false, false, false);
    EXPECT_TRUE(w.ran.isEmpty());
    EXPECT_TRUE(w.queue.queued.isEmpty()); // refused lines do not go to the server either
    w.t.writeFile("Access.ini", "[Numeric]\r\n\r\n[Flags]\r\n");
    w->commands().DispatchCommand("/ban x", "", true, false, false, false);
    EXPECT_EQ(w.ran, QStringList{"ban@MyBot"});
}

TEST(AccessTable, UnreadableOrMissingIniLeavesTheBuiltInTable) {
    AccessBot w;
    w->users().SetUser("Sixty", 60, "", "");
    EXPECT_TRUE(w.may("Sixty", "ban"));
    // The length is given because the data starts with a zero byte: read as a C string it would be
    // empty and test nothing.
    w.t.writeFile("Access.ini", QByteArray("\x00\xff[Numeric\nban=", 15));
    EXPECT_TRUE(w.may("Sixty", "ban"));
    // Falling back to the table must not mean that everything is allowed.
    EXPECT_FALSE(w.may("Sixty", "ipban"));
}

} // namespace
