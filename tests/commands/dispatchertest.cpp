#include "net/tcpconnection.h"
#include "support/wiredbot.h"

#include "commands/corecommands.h"

#include <gtest/gtest.h>

namespace {

using Set = CommandRegistry::Set;
using Entry = FakeQueue::Entry;

// A bot whose handler sets answer a few words and record every call.
struct DispatchBot : WiredBot {
    DispatchBot() {
        t->profile().trigger = ".";
        users().SetUser("Boss", 80, "", "");
        users().SetUser("Op", 60, "", "");
        users().SetUser("Mod", 55, "", "");
        users().SetUser("Nineteen", 19, "", "");
        users().SetUser("Twenty", 20, "", "");
        CommandRegistry& r = t->commands().registry();
        r = CommandRegistry(); // only the recorders below answer, and the core words
        CoreCommands::registerWith(t.bot());
        auto record = [this](const QString& reply) {
            return [this, reply](CommandContext& c) {
                calls << c.word + "(" + c.argument + ")@" + c.speaker + ":" +
                             QString::number(c.level);
                return reply;
            };
        };
        r.add(Set::Moderation, {"ban", "b"}, record(" "));
        r.add(Set::Moderation, {"kick"}, record(" "));
        r.add(Set::General, {"status"}, record("line one\r\nline two"));
        r.add(Set::General, {"echo"}, [this](CommandContext& c) {
            calls << "echo";
            return c.argument;
        });
        r.add(Set::General, {"secret"}, [](CommandContext& c) {
            c.privateReply = true;
            return QStringLiteral("psst");
        });
        r.add(Set::General, {"slash"}, record("/me waves"));
        r.add(Set::General, {"brk"}, record("done\r\n"));
        r.add(Set::General, {"clear", "inbox"}, record(" "));
        r.add(Set::Limited, {"time"}, record("limited"));
        r.add(Set::Full, {"say"}, record("full"));
    }
    UserDatabase& users() { return t->users(); }
    void dispatch(const QString& line, const QString& speaker, bool console = false,
                  bool whispered = false, bool privateReply = false, bool silent = false) {
        t->commands().DispatchCommand(line, speaker, console, whispered, privateReply, silent);
    }
    QStringList calls;
};

TEST(Dispatcher, ChainedPiecesEachPassTheirOwnCheck) {
    DispatchBot w;
    w->profile().trigger = "!";
    w.dispatch("!ban x; kick y", "Op");
    EXPECT_EQ(w.calls, (QStringList{"ban(x)@Op:60", "kick(y)@Op:60"}));
    w.calls.clear();
    w.dispatch("!ban x; kick y", "Mod"); // ban needs 60, kick 50
    EXPECT_EQ(w.calls, QStringList{"kick(y)@Mod:55"});
}

TEST(Dispatcher, TriggerQuery) {
    DispatchBot w;
    w.dispatch("?trigger", "Nineteen");
    EXPECT_TRUE(w.queue.queued.isEmpty());
    w.dispatch("?TRIGGER", "Twenty");
    EXPECT_EQ(w.queue.queued,
              (QList<Entry>{{"The bot's current trigger is: \".\" (ALT+0046)", 1}}));
    w.queue.queued.clear();
    w->profile().trigger = "!!";
    w.dispatch("/trigger", "Twenty");
    EXPECT_EQ(w.queue.lines(), QStringList{"The bot's current trigger is: !!"});
    EXPECT_TRUE(w.calls.isEmpty());
    w->profile().trigger = "";
    EXPECT_EQ(w->commands().trigger(), ".");
}

TEST(Dispatcher, FixedFormsWorkUnderAnyTrigger) {
    for (const QString& trigger :
         {QStringLiteral("."), QStringLiteral("!!"), QStringLiteral("#")}) {
        SCOPED_TRACE(trigger.toStdString());
        DispatchBot w;
        w->profile().trigger = trigger;
        w.dispatch("?ver", "Twenty");
        w.dispatch("?VER", "Twenty");
        EXPECT_EQ(w.queue.lines(), QStringList(2, CoreCommands::versionReply()));
        w.dispatch("!clear", "Guest");
        w.dispatch("!inbox", "Guest");
        EXPECT_EQ(w.calls, (QStringList{"clear()@Guest:0", "inbox()@Guest:0"}));
        w.queue.queued.clear();
        w.dispatch("?ver", "Nineteen"); // ver stays at 20
        EXPECT_TRUE(w.queue.queued.isEmpty());
    }
    EXPECT_EQ(CoreCommands::versionReply(),
              "Tarrow v" + Lifecycle::versionText() + " (Quillon Edition)");
}

TEST(Dispatcher, BotNamePrefix) {
    DispatchBot w;
    w.dispatch(".MyBot ban x", "Op");
    w.dispatch(".mybot    b y", "Op");
    w.dispatch(".MyBotban z", "Op"); // not addressed by name: the word is "mybotban"
    EXPECT_EQ(w.calls, (QStringList{"ban(x)@Op:60", "b(y)@Op:60"}));

    DispatchBot shortName;
    shortName->setBotName("Bo");
    shortName->commands().registry().add(Set::Moderation, {"boot"}, [&](CommandContext& c) {
        shortName.calls << c.word;
        return QStringLiteral(" ");
    });
    shortName.dispatch(".boot x", "Op");
    EXPECT_EQ(shortName.calls, QStringList{"boot"});
}

TEST(Dispatcher, LinesWithoutTheTriggerAreIgnored) {
    DispatchBot w;
    w.dispatch("ban x", "Op");
    w.dispatch("/ban x", "Op");
    w.dispatch("", "Op");
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_TRUE(w.queue.queued.isEmpty());
}

TEST(Dispatcher, WhisperedRepliesDoNotCarryOver) {
    DispatchBot w;
    w.dispatch(".echo hi", "Op", false, true, true);
    w.dispatch(".echo there", "Op");
    w.dispatch(".secret", "Op");
    w.dispatch(".echo again", "Op");
    w.dispatch(".ban refused", "Twenty", false, true, true);
    w.dispatch(".echo after", "Twenty");
    EXPECT_EQ(w.queue.lines(), (QStringList{"/w Op hi", "there", "/w Op psst", "again", "after"}));
}

TEST(Dispatcher, ReplyRouting) {
    DispatchBot w;
    w->settings().WhisperCmds = true;
    w.dispatch(".status", "Boss");
    w.dispatch(".slash", "Boss");
    EXPECT_EQ(w.queue.lines(), (QStringList{"/w Boss line one", "/w Boss line two", "/me waves"}));
    w.queue.queued.clear();

    // "//" with the trigger "/": said publicly, never whispered.
    w->profile().trigger = "/";
    w.dispatch("//status", "Boss");
    EXPECT_EQ(w.queue.lines(), (QStringList{"line one", "line two"}));
    w.queue.queued.clear();

    // Silent: nothing said.
    w.dispatch("/status", "Boss", false, false, false, true);
    EXPECT_TRUE(w.queue.queued.isEmpty());
}

TEST(Dispatcher, ConsoleLines) {
    DispatchBot w;
    w.dispatch("/status", "ignored", true);
    EXPECT_TRUE(w.queue.queued.isEmpty());
    EXPECT_TRUE(w.t.chatLines().last().endsWith("line two"));
    EXPECT_EQ(w->chatView().plainText().count("line one"), 1);

    w.dispatch("//status", "", true);
    EXPECT_EQ(w.queue.lines(), (QStringList{"line one", "line two"}));
    w.queue.queued.clear();

    // Unanswered console lines reach the server as typed; answered ones do not.
    w.dispatch("/whereis  bob ", "", true);
    w.dispatch("/brk", "", true);
    w.dispatch("/w  Bob  hi  there", "", true);
    EXPECT_EQ(w.queue.queued, (QList<Entry>{{"/whereis  bob ", 1}, {"/w  Bob  hi  there", 1}}));
    // The console speaks as the bot at level 1000, also before logon.
    w.dispatch("/ban x", "", true);
    EXPECT_EQ(w.calls.last(), "ban(x)@MyBot:1000");
    w->setBotName("");
    w->profile().username = "Account";
    w.dispatch("/ban y", "", true);
    EXPECT_EQ(w.calls.last(), "ban(y)@Account:1000");
}

TEST(Dispatcher, TypedLinesGoThroughTheConsole) {
    DispatchBot w;
    w->submitTypedLine("offline line");
    EXPECT_TRUE(w.queue.lines().isEmpty());
    EXPECT_TRUE(w->chatView().plainText().endsWith("Not connected to Battle.net."));
    w->connection().setOnline(true);
    w->submitTypedLine("/ban z");
    w->submitTypedLine("hello all");
    EXPECT_EQ(w.calls.last(), "ban(z)@MyBot:1000");
    EXPECT_EQ(w.queue.lines(), QStringList{"hello all"});
}

TEST(Dispatcher, CommandModeGatesLimitedAndFullSets) {
    struct Case {
        int mode;
        const char* speaker;
        bool console;
        bool limited;
        bool full;
    };
    const Case cases[] = {
        {0, "Op", false, false, false},
        {1, "Op", false, true, false},
        {2, "Op", false, true, true},
        {0, "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DispatchBot w;
        w->settings().CommandMode = std::int16_t(c.mode);
        w.dispatch(c.console ? "/time" : ".time", c.speaker, c.console);
        w.dispatch(c.console ? "/say" : ".say", c.speaker, c.console);
        const QString out = w->chatView().plainText() + w.queue.lines().join("|");
        EXPECT_EQ(out.contains("limited"), c.limited);
        EXPECT_EQ(out.contains("full"), c.full);
    }
}

TEST(Dispatcher, HandlerSetOrderAndScriptHook) {
    DispatchBot w;
    QStringList order;
    CommandRegistry& r = w->commands().registry();
    r.add(Set::Moderation, {"multi"}, [&](CommandContext&) {
        order << "moderation";
        return QString();
    });
    r.setScriptHook([&](CommandContext& c) {
        order << QString("script %1 %2").arg(c.console).arg(c.whispered);
        return QString();
    });
    r.add(Set::General, {"multi"}, [&](CommandContext&) {
        order << "general";
        return QStringLiteral("g");
    });
    r.add(Set::Limited, {"multi"}, [&](CommandContext&) {
        order << "limited";
        return QStringLiteral("l");
    });
    w.dispatch(".multi", "Op", false, true, false);
    EXPECT_EQ(order, (QStringList{"moderation", "script 0 1", "general"}));
    EXPECT_EQ(w.queue.lines(), QStringList{"g"});
}

TEST(Dispatcher, NestedDispatchesKeepTheirOwnState) {
    DispatchBot w;
    w->commands().registry().add(Set::General, {"outer"}, [&](CommandContext& c) {
        c.privateReply = true;
        w->commands().DispatchCommand("/echo inner", "", true, false, false, false);
        w->commands().DispatchCommand(".echo inner2", "Op", false, false, false, false);
        return QStringLiteral("outer");
    });
    w.dispatch(".outer", "Op");
    EXPECT_EQ(w.queue.lines(), (QStringList{"inner2", "/w Op outer"}));
    EXPECT_TRUE(w.t.chatLines().last().endsWith("inner"));
}

TEST(Dispatcher, IgnoreGuests) {
    DispatchBot w;
    w.t.writeFile("CommandLog.txt", "");
    w->settings().LogCommands = true;
    w->settings().IgnoreGuests = true;
    w.dispatch(".echo hi", "guest");
    w.dispatch("?ver", "guest");
    EXPECT_TRUE(w.queue.queued.isEmpty());
    EXPECT_TRUE(w.t.readFile("CommandLog.txt").isEmpty());
    w.dispatch("/echo hi", "", true);
    EXPECT_TRUE(w.t.chatLines().last().endsWith("hi"));
}

TEST(Dispatcher, CommandLogLeavesSecretsOut) {
    DispatchBot w;
    w->settings().LogCommands = true;
    w.dispatch(".echo not logged", "Op");
    EXPECT_FALSE(QFile::exists(w.t.path("CommandLog.txt")));
    w.t.writeFile("CommandLog.txt", "");

    w.dispatch(".echo hi", "Op");
    w.dispatch(".ban x", "Twenty"); // refused, still logged
    w.dispatch("/setpass hunter2", "", true);
    w.dispatch("/SETKEY 1234-5678-9012", "", true);
    w.dispatch("/setexpkey ABCD", "", true);
    w.dispatch(".chanpass opensesame", "Op");
    w.dispatch(".changepass sesame2", "Op");
    w.dispatch(".setpass\tleak1", "Op");
    w.dispatch("//setkey leak2", "", true);
    w.dispatch(".echo a; setpass leak3", "Op");
    const QString log = QString::fromUtf8(w.t.readFile("CommandLog.txt"));
    const QStringList lines = log.split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[10:30:15] Op :: .echo hi");
    EXPECT_EQ(lines.value(1), "[10:30:15] Twenty :: .ban x");
    EXPECT_EQ(lines.value(2), "[10:30:15] MyBot :: /setpass");
    EXPECT_EQ(lines.value(3), "[10:30:15] MyBot :: /SETKEY");
    EXPECT_EQ(lines.value(5), "[10:30:15] Op :: .chanpass");
    EXPECT_EQ(lines.value(8), "[10:30:15] MyBot :: /setkey");
    EXPECT_EQ(lines.value(10), "[10:30:15] Op :: .setpass");
    for (const char* secret :
         {"hunter2", "1234", "ABCD", "opensesame", "sesame2", "leak1", "leak2", "leak3"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST(Dispatcher, ToggleOptionAndHelp) {
    struct Case {
        bool before;
        const char* value;
        bool after;
        const char* reply;
    };
    const Case cases[] = {
        {false, "on", true, " Enabled."},    {false, "1", true, " Enabled."},
        {true, "off", false, " Disabled."},  {true, "0", false, " Disabled."},
        {true, "ON", true, " is Enabled."},  {false, "", false, " is Disabled."},
        {true, "yes", true, " is Enabled."},
    };
    for (const Case& c : cases) {
        bool option = c.before;
        EXPECT_EQ(CommandDispatcher::ToggleOption(option, c.value), c.reply) << c.value;
        EXPECT_EQ(option, c.after) << c.value;
    }
    const QStringList help = CommandDispatcher::HelpText().split("\r\n");
    ASSERT_EQ(help.size(), 5);
    EXPECT_EQ(help[0], "Partial list: [10] whoami, [20] ?ver, whois, say, ping[me], mail [40] "
                       "users, seen <user>, .uptime");
    EXPECT_EQ(help[4],
              "[100] opsmode, settrig, vbs, rs, set<name/pass/key/expkey>, reconnect, quit");

    DispatchBot w;
    w.dispatch(".cmdlist", "Twenty");
    EXPECT_EQ(w.queue.lines().size(), 5);
}

} // namespace
