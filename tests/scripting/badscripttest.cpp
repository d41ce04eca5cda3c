// Scripts that go wrong: endless loops, endless recursion, reloading or closing the bot
// from inside their own call, sleeping through their time limit.
#include "scripthostsupport.h"

#include "channel/events.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using BadScripts = ScriptHostFixture;
using namespace std::chrono_literals;

// Both modules handle the same talk event, and a_loop.txt's handler has no exit, so only the
// engine's time limit can end it. The stop is reported as error #3000 under the name OnUserTalk,
// although the script's own Sub is called Event_Usertalk, and b_fine.txt still gets its turn.
TEST_F(BadScripts, AnEndlessLoopIsStoppedByTheLimitAndTheOthersRunOn) {
    script("a_loop.txt", "Sub Event_Usertalk(n, f, m, p)\r\n    Do\r\n    Loop\r\nEnd Sub");
    script("b_fine.txt", "Sub Event_Usertalk(n, f, m, p) : AddChat 0, \"after the loop\" : End Sub");
    load();
    // Set after load(), so the short limit applies to the talk events and not to loading. The loop
    // uses up its full 100 ms before the error appears.
    scripts().engine().setTimeBudget(100ms);
    bot->events().OnTalk("Ulric", 0, "hi", 20);
    EXPECT_TRUE(shows("Error running VBScript file (a_loop.txt:OnUserTalk) #3000")) << view();
    EXPECT_TRUE(shows("after the loop"));
    // The next event gets its own time again.
    clearView();
    bot->events().OnTalk("Ulric", 0, "again", 20);
    // a_loop.txt spins into the limit on this event too. The view was emptied before it, so the
    // line found here can't be left over from the first event.
    EXPECT_TRUE(shows("after the loop"));
}

// Down calls itself with n + 1 and has no end case, so the script engine's own stack limit has to
// end it. The overflow must surface as VBScript error 28 in deep.txt alone, with the process alive
// and fine.txt still handling the same event.
TEST_F(BadScripts, EndlessRecursionRunsOutOfStackSpaceWithoutHarm) {
    script("deep.txt", "Function Down(n) : Down = Down(n + 1) : End Function\r\n"
                       "Sub Event_Usertalk(n, f, m, p) : Down 1 : End Sub");
    script("fine.txt", "Sub Event_Usertalk(n, f, m, p) : AddChat 0, \"fine\" : End Sub");
    load();
    bot->events().OnTalk("Ulric", 0, "hi", 20);
    EXPECT_TRUE(shows("Error running VBScript file (deep.txt:OnUserTalk) #28 Out of stack space"))
        << view();
    EXPECT_TRUE(shows("fine"));
}

// The handler sets Count to 5, asks for the reload and then adds 1. Seeing 6 proves that the old
// module and its variables outlive the ReloadScript call. The second module must also get the
// event before Event_Load runs again.
TEST_F(BadScripts, AReloadAskedForInsideAnEventWaitsUntilTheEventIsOver) {
    script("r.txt", "Dim Count\r\n"
                    "Sub Event_Load() : AddChat 0, \"loaded, count \" & Count : End Sub\r\n"
                    "Sub Event_Usertalk(n, f, m, p)\r\n"
                    "    Count = 5\r\n    ReloadScript\r\n"
                    "    Count = Count + 1\r\n    AddChat 0, \"still running, count \" & Count\r\nEnd Sub");
    script("s.txt", "Sub Event_Usertalk(n, f, m, p) : AddChat 0, \"second module ran\" : End Sub");
    load();
    // Drops the "loaded" line of the first load, so the one searched for below can only come from
    // the reload.
    clearView();
    bot->events().OnTalk("Ulric", 0, "reload", 20);
    const QStringList seen = lines();
    const auto at = [&](const QString& text) {
        for (int i = 0; i < seen.size(); ++i)
            if (seen[i].contains(text)) return i;
        return -1;
    };
    // These three checks must precede the comparison: at() answers -1 for a missing line, and -1
    // would count as "earlier" than any line that was found.
    ASSERT_GE(at("still running, count 6"), 0) << view();
    ASSERT_GE(at("second module ran"), 0) << view();
    ASSERT_GE(at("loaded, count "), 0) << view();
    EXPECT_LT(at("second module ran"), at("loaded, count ")) << view();
}

// BotClose only asks for the end: the statement after it still runs, and the close event reaches
// the script before the test looks.
TEST_F(BadScripts, BotCloseInsideAnEventClosesTheBotAfterTheEvent) {
    script("c.txt", "Sub Event_Usertalk(n, f, m, p)\r\n    BotClose\r\n    AddChat 0, \"finished first\"\r\nEnd Sub\r\n"
                    "Sub Event_Close() : AddChat 0, \"close event\" : End Sub");
    load();
    bot->events().OnTalk("Ulric", 0, "bye", 20);
    EXPECT_TRUE(shows("finished first"));
    EXPECT_TRUE(shows("close event"));
    // Exactly one request to end, with the value 0; a second request from the same close would
    // make the vector longer.
    EXPECT_EQ(bot.t.endRequests(), std::vector<int>{0});
}

// The sleep of 300 ms is twice the 150 ms limit, so counting it would stop the script. The loop
// afterwards gives the limit a chance to strike once the script is awake, and its sum proves that
// it ran to the end: 20000 * 20001 / 2 = 200010000.
TEST_F(BadScripts, SleepingDoesNotCountAgainstTheTimeLimit) {
    script("sleep.txt", "Sub Event_Usertalk(n, f, m, p)\r\n    doSleep 300\r\n"
                        "    For i = 1 To 20000 : x = x + i : Next\r\n    AddChat 0, \"woke up \" & x\r\nEnd Sub");
    load();
    scripts().engine().setTimeBudget(150ms);
    bot->events().OnTalk("Ulric", 0, "sleep", 20);
    EXPECT_TRUE(shows("woke up 200010000")) << view();
    EXPECT_FALSE(shows("#3000")) << view();
}

TEST_F(BadScripts, FilesOutsideTheProgramFolderChangeOnlyWhenTheOwnerAllowsIt) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString victim = outside.filePath("precious.txt");
    const auto makeVictim = [&] {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    };
    makeVictim();
    bot.t.writeFile("junk.txt", "x");
    script("fs.txt", "Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                     "    Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                     "    If w = \"del\" Then fso.DeleteFile a\r\n"
                     "    If w = \"delobj\" Then fso.GetFile(a).Delete\r\n"
                     "    If w = \"write\" Then fso.OpenTextFile(a, 2, True).WriteLine \"gone\"\r\n"
                     "    If w = \"read\" Then Event_ParseCommand = fso.OpenTextFile(a).ReadAll\r\n"
                     "End Function");
    load();
    // Three routes to the same file: deleting by path, deleting through a File object, and opening
    // for writing, where mode 2 would empty the file before WriteLine. Existence alone wouldn't
    // reveal that, but the read after the loop expects the old text "keep me".
    for (const char* how : {"del", "delobj", "write"}) {
        SCOPED_TRACE(how);
        clearView();
        scripts().raiseParseCommand(how, victim, "MyBot", 1000, true, false);
        EXPECT_TRUE(shows("#70 Permission denied")) << view();
        EXPECT_TRUE(QFile::exists(victim));
    }
    // Reading is not changing.
    EXPECT_EQ(scripts().raiseParseCommand("read", victim, "MyBot", 1000, true, false), "\r\nkeep me");
    // Inside the program folder, and through a way out of it.
    scripts().raiseParseCommand("del", bot.t.path("junk.txt"), "MyBot", 1000, true, false);
    EXPECT_FALSE(QFile::exists(bot.t.path("junk.txt")));
    clearView();
    // The path starts in the program folder and then leaves it: "scripts/.." is the folder itself
    // and the second ".." its parent. Permission must therefore follow the place the path leads
    // to, not the text it begins with.
    scripts().raiseParseCommand("del", bot.t.path("scripts/../../" + QFileInfo(outside.path()).fileName() + "/precious.txt"),
                                "MyBot", 1000, true, false);
    EXPECT_TRUE(QFile::exists(victim));

    // The owner lets scripts change files anywhere.
    bot->WriteIni("Scripting", "FileAccess", "Anywhere", "settings.ini");
    // Loads the scripts again with the setting written, then repeats the very "del" that was
    // refused with #70 above. This time the file must be gone.
    load();
    scripts().raiseParseCommand("del", victim, "MyBot", 1000, true, false);
    EXPECT_FALSE(QFile::exists(victim));
}

} // namespace
