// The script host in a bot on virtual time: loading the scripts folder, the events with
// their arguments, vetoes and answers, errors on screen and in ScriptErrorLog.txt, timers.
#include "scripthostsupport.h"

#include "channel/antiflood.h"
#include "channel/events.h"
#include "channel/joinhandling.h"
#include "commands/commanddispatcher.h"
#include "core/sendbox.h"
#include "scripting/clstimer.h"
#include "scripting/sctimer.h"

#include <gtest/gtest.h>

namespace {

using Scripting = ScriptHostFixture;

TEST_F(Scripting, LoadsEveryTxtFileAsAModuleAndGlobalTxtIntoGlobal) {
    // The three other names pin down which files count. c.txt.bak is loaded and b.TXT is not, so
    // ".txt" may stand anywhere in the name but must be in lower case. The word GLOBAL, in
    // contrast, is recognised in capitals.
    script("GLOBAL.txt", "Function Shout(s) : Shout = UCase(s) & \"!\" : End Function\r\n"
                         "Sub Event_Usertalk(a, b, c, d) : AddChat 0, \"global talk\" : End Sub");
    script("a.txt", "Sub Event_Usertalk(a, b, c, d) : AddChat 0, Shout(c) : End Sub");
    script("b.TXT", "Sub Event_Load() : AddChat 0, \"b loaded\" : End Sub");
    script("c.txt.bak", "Sub Event_Load() : AddChat 0, \"c loaded\" : End Sub");
    load();

    // Global comes first and counts as one of the three scripts. It is named "Global" here, not
    // after its file.
    EXPECT_EQ(modules(), (QStringList{"Global", "a.txt", "c.txt.bak"}));
    EXPECT_TRUE(shows("Script files loaded: Global, a.txt, c.txt.bak (3 scripts)")) << view();
    EXPECT_TRUE(shows("c loaded"));
    EXPECT_FALSE(shows("b loaded"));

    bot->events().OnTalk("Ulric", 0, "hello", 20);
    // The global module's procedures serve the others; events never run in it.
    EXPECT_TRUE(shows("HELLO!"));
    EXPECT_FALSE(shows("global talk"));
}

TEST_F(Scripting, EveryLoadedModuleGetsCreateTimerForItself) {
    // x.File names the module that called CreateTimer, which shows that each module gets its own
    // version of the function. In global.txt the call stands outside any procedure and so runs
    // while the file is being loaded.
    script("t.txt", "Sub Event_Load() : Set x = CreateTimer(\"T\", 1) : AddChat 0, x.File : End Sub");
    script("global.txt", "Set g = CreateTimer(\"G\", 1)\r\nAddChat 0, \"global timer of \" & g.File");
    load();
    EXPECT_TRUE(shows("global timer of Global")) << view();
    // This asks for a whole line equal to "t.txt". shows() would be too weak, because the line
    // listing the loaded files also contains that name.
    EXPECT_TRUE(lines().contains("t.txt")) << view();
}

// Each event of the chat reaches every module with its arguments in order.
TEST_F(Scripting, ChatEventsArriveWithTheirArgumentsInOrder) {
    struct Case {
        const char* event;
        const char* params;
        std::function<void(Bot&)> raise;
        const char* expected;
    };
    // The script's order is not always the order of the C++ call. OnShowUser takes the stat string
    // before the ping, but Event_UserInChannel gets the ping first, along with a description and
    // the product STAR, which is the stat string's leading RATS reversed. Flags arrive as plain
    // numbers, so 0x10 is printed as 16.
    const Case cases[] = {
        {"Event_Usertalk", "n, f, m, p", [](Bot& b) { b.events().OnTalk("Ulric", 0x10, "hi there", 31); },
         "Ulric|16|hi there|31"},
        {"Event_UserEmote", "n, f, m", [](Bot& b) { b.events().OnEmote("Vera", 2, "waves"); },
         "Vera|2|waves"},
        {"Event_WhisperFromUser", "n, f, m",
         [](Bot& b) { b.events().OnWhisperFrom("Ulric", 0, "psst"); }, "Ulric|0|psst"},
        {"Event_WhisperToUser", "n, f, m",
         [](Bot& b) { b.events().OnWhisperSent("Vera", 0, "hello"); }, "Vera|0|hello"},
        {"Event_ServerInfo", "m", [](Bot& b) { b.events().OnServerInfo("No one hears you."); },
         "No one hears you."},
        {"Event_ServerError", "m", [](Bot& b) { b.events().OnServerError("That user is not logged on."); },
         "That user is not logged on."},
        {"Event_ChannelJoin", "c", [](Bot& b) { b.events().OnChannelJoined("Op Tarrow"); },
         "Op Tarrow"},
        {"Event_UserInChannel", "n, f, d, p, pr, s",
         [](Bot& b) { b.events().OnShowUser("Ulric", 0, "RATS 0 0 0 0 0 0 0 0 RATS", 45); },
         "Ulric|0|[Starcraft(0 wins)]|45|STAR|RATS 0 0 0 0 0 0 0 0 RATS"},
        {"Event_UserLeaves", "n, f", [](Bot& b) { b.events().OnUserLeave("Ulric", 0); },
         "Ulric|0"},
        {"Event_FlagUpdate", "n, f, p, s",
         [](Bot& b) { b.events().OnFlagsUpdate("Ulric", 2, "RATS 0 0 0 0 0 0 0 0 RATS", 45); },
         "Ulric|2|45|RATS 0 0 0 0 0 0 0 0 RATS"},
    };
    // One file is built with a Sub for each case. For Event_UserEmote with "n, f, m" the body
    // becomes AddChat 0, "Event_UserEmote=" & n & "|" & f & "|" & m.
    QByteArray code;
    for (const Case& c : cases) {
        const QByteArray params = c.params;
        QByteArray joined = "\"" + QByteArray(c.event) + "=\"";
        const QList<QByteArray> names = params.split(',');
        for (int i = 0; i < names.size(); ++i)
            joined += (i ? " & \"|\" & " : " & ") + names[i].trimmed();
        code += "Sub " + QByteArray(c.event) + "(" + params + ")\r\n    AddChat 0, " + joined +
                "\r\nEnd Sub\r\n";
    }
    script("events.txt", code);
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        c.raise(bot.bot());
        // The view is not cleared between cases, so the event's name in front keeps one case from
        // passing on the line of another.
        const QString expected = QString(c.event) + "=" + c.expected;
        EXPECT_TRUE(shows(expected)) << view();
    }
}

TEST_F(Scripting, KeyPressedGivesVirtualKeyCodesAndTheShiftState) {
    script("keys.txt", "Sub Event_KeyPressed(k, s) : AddChat 0, \"key \" & k & \" \" & s : End Sub");
    load();
    // Qt's own numbers for these keys differ from the Windows codes that scripts expect:
    // Key_Semicolon is 59 in Qt but must arrive as 186, and F1 as 112. The second argument is
    // passed on unchanged.
    bot->raiseKeyPressed(Qt::Key_F1, 2);
    bot->raiseKeyPressed(Qt::Key_Semicolon, 0);
    EXPECT_TRUE(shows("key 112 2")) << view();
    EXPECT_TRUE(shows("key 186 0")) << view();
}

TEST_F(Scripting, AModuleWithoutTheEventIsSilentAndAFaultyOneIsReportedAndLogged) {
    script("quiet.txt", "Sub Event_Load() : End Sub");
    // The division stands on the third line after four blanks, which gives the Line: 3 Column: 5
    // expected below.
    script("broken.txt", "Sub Event_Usertalk(n, f, m, p)\r\n    x = 1\r\n    x = x / 0\r\nEnd Sub");
    script("works.txt", "Sub Event_Usertalk(n, f, m, p) : AddChat 0, \"still here\" : End Sub");
    load();
    bot->events().OnTalk("Ulric", 0, "hi", 20);

    // The screen names the event as OnUserTalk, although the procedure is called Event_Usertalk.
    EXPECT_TRUE(shows("Error running VBScript file (broken.txt:OnUserTalk) #11 Division by zero"))
        << view();
    EXPECT_TRUE(shows("\tLine: 3 Column: 5")) << view();
    EXPECT_TRUE(shows("still here"));
    EXPECT_FALSE(shows("(quiet.txt:"));
    // The log differs from the screen in two ways: it gives the file without the event, and it
    // indents the position by two tabs instead of one. Each entry ends with an empty line.
    const QByteArray log = bot.t.readFile("ScriptErrorLog.txt");
    EXPECT_TRUE(log.contains("] Error running VBScript file (broken.txt) #11 Division by zero\r\n"
                             "\t\tLine: 3 Column: 5\r\n\r\n"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("OnUserTalk"));
}

TEST_F(Scripting, AMisspeltMemberInsideAnEventIsReportedNotTakenForAMissingEvent) {
    // 438 is also the number that a call to a missing procedure gives, and that case must stay
    // silent. The host therefore has to tell an absent Event_Usertalk from an unknown member used
    // inside one that exists.
    script("typo.txt", "Sub Event_Usertalk(n, f, m, p) : ssc.AdQ \"x\" : End Sub");
    load();
    bot->events().OnTalk("Ulric", 0, "hi", 20);
    EXPECT_TRUE(shows("Error running VBScript file (typo.txt:OnUserTalk) #438")) << view();
}


// The host remembers which modules handle an event; code added while running must count.
TEST_F(Scripting, AnEventProcedureAddedWhileRunningIsRaisedFromThenOn) {
    script("late.txt",
           "Sub Event_UserEmote(n, f, m)\r\n"
           "    ExecuteGlobal \"Sub Event_Usertalk(n, f, m, p) : AddChat 0, \"\"heard \"\" & m : End Sub\"\r\n"
           "End Sub");
    load();
    // This talk comes before the procedure exists, so the host may already have noted that
    // late.txt does not handle it. The emote then adds the procedure, and that note must no longer
    // hold for the second talk.
    bot->events().OnTalk("Ulric", 0, "before", 20);
    bot->events().OnEmote("Ulric", 0, "waves");
    bot->events().OnTalk("Ulric", 0, "after", 20);
    EXPECT_FALSE(shows("heard before")) << view();
    EXPECT_TRUE(shows("heard after")) << view();

    // Reloaded without it: the remembered handler goes with the old code.
    clearScripts();
    script("other.txt", "Sub Event_Load() : End Sub");
    scripts().ReloadScripts();
    clearView();
    bot->events().OnTalk("Ulric", 0, "gone", 20);
    EXPECT_FALSE(shows("heard gone")) << view();
}
TEST_F(Scripting, LoadErrorsAreShownWithLineColumnAndText) {
    script("syntax.txt", "Sub Event_Load()\r\n    If x Then AddChat 0, \"a\"\r\n    If y AddChat\r\nEnd Sub");
    script("empty.txt", "");
    script("fine.txt", "Sub Event_Load() : AddChat 0, \"fine loaded\" : End Sub");
    load();
    // The parser stops at AddChat, where it wanted Then. Four blanks, "If", a blank, "y" and a
    // blank take up nine columns, so the error is at column 10. The quoted text keeps its
    // indentation.
    EXPECT_TRUE(shows("Error loading VBScript file (syntax.txt) #1017 Expected 'Then'")) << view();
    EXPECT_TRUE(shows("\tLine: 3 Column: 10")) << view();
    EXPECT_TRUE(shows("\tText:     If y AddChat")) << view();
    // An empty file is an error on screen but, unlike a syntax error, leaves no entry in the log.
    // Both failed files still count among the three scripts.
    EXPECT_TRUE(shows("Error loading VBScript file (empty.txt) #62 Input past end of file"));
    EXPECT_TRUE(shows("fine loaded"));
    EXPECT_TRUE(shows("(3 scripts)"));
    const QByteArray log = bot.t.readFile("ScriptErrorLog.txt");
    EXPECT_TRUE(log.contains("(syntax.txt) #1017")) << log.toStdString();
    EXPECT_FALSE(log.contains("empty.txt"));
}

struct VetoCase {
    std::vector<const char*> answers; // each module's return value, as script text
    bool unhandled;                   // the join handling goes on
};

TEST_F(Scripting, AnyModuleAnsweringTrueStopsTheJoinHandling) {
    // A single True is enough, and a later False does not take it back. The value must equal
    // VBScript's True, which is -1: the answer -1 stops the handling, while 1 and Empty do not.
    // With no answers at all the handling goes on.
    const VetoCase cases[] = {
        {{"True", "True", "False"}, false},
        {{"False", "Empty", "1"}, true},
        {{"-1"}, false},
        {{}, true},
    };
    for (const VetoCase& c : cases) {
        SCOPED_TRACE(c.answers.size());
        clearScripts();
        int i = 0;
        // Each function also sets its tenth argument to False. The second case still expects true,
        // so assigning to the argument changes nothing and only the return value counts.
        for (const char* answer : c.answers)
            script(QString("j%1.txt").arg(i++),
                   QByteArray("Function Event_UserJoins(a, b, c, d, e, f, g, h, i, j)\r\n"
                              "    j = False\r\n    Event_UserJoins = ") +
                       answer + "\r\nEnd Function");
        load();
        JoinHandling& joins = bot->antiFlood().joins();
        joins.setJoinUnhandled(true);
        // Passed by reference: it goes in as true, and a veto turns it to false.
        bool unhandled = true;
        joins.hooks().userJoins(JoinHandling::JoinEvent{"Ulric", 0, "StarCraft", "RATS", "STAR",
                                                         "", 20, "0", false},
                                unhandled);
        EXPECT_EQ(unhandled, c.unhandled);
    }
}

TEST_F(Scripting, JoinEventCarriesItsTenArguments) {
    // The first nine arguments follow the fields of JoinEvent in order; the tenth is the unhandled
    // flag passed beside it. Join() writes both booleans as the word True.
    script("j.txt", "Sub Event_UserJoins(n, f, d, s, p, c, pi, a, sl, st)\r\n"
                    "    AddChat 0, Join(Array(n, f, d, s, p, c, pi, a, sl, st), \"|\")\r\nEnd Sub");
    load();
    bool unhandled = true;
    bot->antiFlood().joins().hooks().userJoins(
        JoinHandling::JoinEvent{"Ulric", 16, "Warcraft III", "3RAW 1 0", "WAR3", "Clan", 55,
                                "40", true},
        unhandled);
    EXPECT_TRUE(shows("Ulric|16|Warcraft III|3RAW 1 0|WAR3|Clan|55|40|True|True")) << view();
}

TEST_F(Scripting, CommandAnswersAreJoinedAndTrimmed) {
    struct Case {
        std::vector<const char*> answers;
        const char* reply;
    };
    // Each answer with text in it is trimmed and put after a line break, so " a " and "b" give
    // "\r\na\r\nb". A blank answer adds nothing beside a real one, but alone it gives a single
    // space. That keeps "answered, with nothing to say" apart from the empty string of "not
    // answered".
    const Case cases[] = {
        {{"\"hi\"", "\"  \""}, "\r\nhi"},
        {{"\"  \""}, " "},
        {{"\" a \"", "\"b\""}, "\r\na\r\nb"},
        {{"Empty"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        clearScripts();
        int i = 0;
        // The numbered names c0.txt, c1.txt keep the modules in the order of the answers, on which
        // the joined reply depends.
        for (const char* answer : c.answers)
            script(QString("c%1.txt").arg(i++),
                   QByteArray("Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                              "    Event_ParseCommand = ") +
                       answer + "\r\nEnd Function");
        load();
        EXPECT_EQ(scripts().raiseParseCommand("hello", "", "Ulric", 20, false, false), c.reply);
    }
}

TEST_F(Scripting, AScriptAnswersACommandInPlaceOfTheBuiltInOnes) {
    script("cmd.txt", "Function Event_ParseCommand(Word, Args, Speaker, Access, Console, Whispered)\r\n"
                      "    If Word = \"ver\" Then Event_ParseCommand = Speaker & \"/\" & Access & \"/\" & "
                      "Console & \"/\" & Whispered & \": scripted \" & Args\r\nEnd Function");
    load();
    // The line is split into the word "ver", without its slash, and the arguments "now". No access
    // level is passed in, yet the script sees 1000 for a line given under the bot's own name.
    bot->commands().DispatchCommand("/ver now", bot->botName(), true, false, false, false);
    EXPECT_TRUE(shows("MyBot/1000/True/False: scripted now")) << view();
}

TEST_F(Scripting, PressedEnterMayChangeOrVetoTheTypedLine) {
    struct Case {
        const char* body;
        const char* typed;
        QStringList sent;
        QStringList history;
    };
    // Text is handed over by reference, so a changed line is what gets sent and remembered. The
    // two vetoes differ: returning True stops the sending but keeps the line in the history, while
    // VetoThisMessage keeps it out of both.
    const Case cases[] = {
        {"Text = Text & \"!\"", "hello", {"hello!"}, {"hello!"}},
        {"If Text = \"secret\" Then Event_PressedEnter = True", "secret", {}, {"secret"}},
        {"If Text = \"secret\" Then Event_PressedEnter = True", "open", {"open"}, {"open"}},
        {"VetoThisMessage", "gone", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        clearScripts();
        script("enter.txt", QByteArray("Function Event_PressedEnter(Text)\r\n    ") + c.body +
                                "\r\nEnd Function");
        load();
        QStringList sent;
        bot->setTypedLineHandler([&](const QString& line) { sent << line; });
        SendBox box(bot.bot());
        box.enter(c.typed);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(box.history(), c.history);
    }
}

TEST_F(Scripting, ScriptingSwitchedOffRunsNothingAndDropsTheTimers) {
    script("a.txt", "Sub Event_Load() : CreateTimer \"Tick\", 0.1 : End Sub\r\n"
                    "Sub Tick_Timer() : AddChat 0, \"tick\" : End Sub\r\n"
                    "Sub Event_Usertalk(a, b, c, d) : AddChat 0, \"talk seen\" : End Sub\r\n"
                    "Sub Event_Close() : AddChat 0, \"closing\" : End Sub");
    load();
    EXPECT_EQ(scripts().timerCount(), 1);
    // Event_Close still runs at this point, so the script sees the switch-off before its module
    // goes.
    scripts().switchScripting(false);
    EXPECT_TRUE(shows("closing"));
    // Loading while scripting is off must not bring a.txt back, although the file is still in the
    // folder. Only Global is left, which exists even without a file of its own.
    scripts().LoadScripts();
    EXPECT_EQ(scripts().timerCount(), 0);
    EXPECT_EQ(modules(), QStringList{"Global"});
    clearView();
    bot->events().OnTalk("Ulric", 0, "hi", 20);
    // Long enough for a timer of 0.1 seconds to fire several times if it had survived.
    bot.t.timers().advance(1000);
    EXPECT_FALSE(shows("talk seen"));
    EXPECT_FALSE(shows("tick"));
    EXPECT_EQ(scripts().raiseParseCommand("x", "", "u", 1, false, false), "");
}

// Named timers ---

TEST_F(Scripting, NamedTimersRunTheirProcedureEveryIntervalInTicks) {
    // The procedure's name is made from the timer's: outer blanks are trimmed, the inner blank
    // becomes an underscore and "_Timer" is added, so "  Clan Advert " calls Clan_Advert_Timer.
    script("t.txt", "Dim Runs\r\n"
                    "Sub Event_Load() : CreateTimer \"  Clan Advert \", 1 : End Sub\r\n"
                    "Sub Clan_Advert_Timer() : Runs = Runs + 1 : AddQ \"advert \" & Runs : End Sub");
    load();
    // The interval is given in seconds and the clock advances in milliseconds. Nothing may run at
    // 975; the first run comes at 1000, and 2000 more bring two further ones.
    bot.t.timers().advance(975);
    EXPECT_TRUE(bot.queue.lines().isEmpty());
    bot.t.timers().advance(25);
    EXPECT_EQ(bot.queue.lines(), QStringList{"advert 1"});
    bot.t.timers().advance(2000);
    EXPECT_EQ(bot.queue.lines(), (QStringList{"advert 1", "advert 2", "advert 3"}));
}

TEST_F(Scripting, ATimerStopsWhenDisabledAndKeepsItsTimeLeft) {
    script("t.txt", "Dim T\r\n"
                    "Sub Event_Load() : Set T = CreateTimer(\"Beat\", 1) : End Sub\r\n"
                    "Sub Beat_Timer() : AddQ \"beat\" : End Sub\r\n"
                    "Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                    "    If w = \"stop\" Then T.Enabled = False\r\n"
                    "    If w = \"go\" Then T.Enabled = True\r\n"
                    "    If w = \"left\" Then Event_ParseCommand = FormatNumber(T.TimeLeft, 2)\r\n"
                    "End Function");
    load();
    // The beat comes at 1000 ms, which leaves half a second of the next interval when the timer is
    // stopped. Five seconds while disabled do not use that up, so TimeLeft still reads 0.50 and
    // the second beat comes 500 ms after the restart, not a full second.
    bot.t.timers().advance(1500);
    EXPECT_EQ(bot.queue.lines().size(), 1);
    scripts().raiseParseCommand("stop", "", "u", 1, true, false);
    bot.t.timers().advance(5000);
    EXPECT_EQ(bot.queue.lines().size(), 1);
    EXPECT_EQ(scripts().raiseParseCommand("left", "", "u", 1, true, false), "\r\n0.50");
    scripts().raiseParseCommand("go", "", "u", 1, true, false);
    bot.t.timers().advance(500);
    EXPECT_EQ(bot.queue.lines().size(), 2);
}

TEST_F(Scripting, TimerPropertiesFollowTheirRules) {
    // TimeLeft and TimeWaiting are two views of one interval and add up to it: with an interval of
    // 2, waiting 0.5 leaves 1.5. Values outside the interval are held at its ends, so a TimeLeft
    // of 5 becomes 2. An interval of 4 with nothing waited leaves 4.
    script("t.txt", "Set T = CreateTimer(\"P\", 2)\r\n"
                    "T.TimeLeft = 5\r\nAddChat 0, \"left \" & T.TimeLeft & \" waiting \" & T.TimeWaiting\r\n"
                    "T.TimeWaiting = 0.5\r\nAddChat 0, \"left \" & T.TimeLeft & \" waiting \" & T.TimeWaiting\r\n"
                    "T.TimeWaiting = -3\r\nAddChat 0, \"left \" & T.TimeLeft & \" waiting \" & T.TimeWaiting\r\n"
                    "T.Interval = 4\r\nAddChat 0, \"left \" & T.TimeLeft & \" waiting \" & T.TimeWaiting");
    load();
    EXPECT_TRUE(shows("left 2 waiting 0")) << view();
    EXPECT_TRUE(shows("left 1.5 waiting 0.5")) << view();
    EXPECT_TRUE(shows("left 4 waiting 0")) << view();
}

TEST_F(Scripting, TimersVanishWithTheirModuleOnReload) {
    script("t.txt", "Sub Event_Load() : CreateTimer \"Old\", 0.5 : End Sub\r\n"
                    "Sub Old_Timer() : AddQ \"old\" : End Sub");
    load();
    bot.t.timers().advance(500);
    EXPECT_EQ(bot.queue.lines(), QStringList{"old"});
    // The new file keeps Old_Timer but no longer creates the timer. Had the old timer survived the
    // reload, it would still find its procedure and queue a second "old".
    script("t.txt", "Sub Old_Timer() : AddQ \"old\" : End Sub");
    ASSERT_TRUE(bot->actions().run(BotAction::ReloadScripts));
    EXPECT_EQ(scripts().timerCount(), 0);
    bot.t.timers().advance(3000);
    EXPECT_EQ(bot.queue.lines(), QStringList{"old"});
}

TEST_F(Scripting, TimerErrorsAreShownButNotLoggedAndTheTickGoesOn) {
    // Both timers fall due at the same moment, 100 ms in, so the error raised in Bad_Timer must
    // not keep Good_Timer from running.
    script("t.txt", "Sub Event_Load() : CreateTimer \"Bad\", 0.1 : CreateTimer \"Good\", 0.1 : End Sub\r\n"
                    "Sub Bad_Timer() : Err.Raise 5 : End Sub\r\n"
                    "Sub Good_Timer() : AddQ \"good\" : End Sub");
    load();
    bot.t.timers().advance(100);
    EXPECT_TRUE(shows("Error running VBScript file (t.txt:Bad_Timer) #5")) << view();
    EXPECT_EQ(bot.queue.lines(), QStringList{"good"});
    EXPECT_TRUE(bot.t.readFile("ScriptErrorLog.txt").isEmpty());
}

TEST_F(Scripting, ScTimerRaisesItsEventAndKeepsItsStateAcrossReloads) {
    // scTimer counts its interval in milliseconds, whereas CreateTimer takes seconds. Everything
    // after Then on the line belongs to the If, so on a reload, with the timer still enabled, the
    // script sets nothing and the interval of 200 has to come from the host's own state.
    script("s.txt", "Sub Event_Load() : If Not scTimer.Enabled Then scTimer.Interval = 200 : scTimer.Enabled = True\r\n"
                    "End Sub\r\nSub scTimer_Timer() : AddQ \"sc\" : End Sub");
    load();
    bot.t.timers().advance(600);
    EXPECT_EQ(bot.queue.lines().size(), 3);
    scripts().ReloadScripts();
    EXPECT_EQ(scripts().scTimer().interval(), 200);
    EXPECT_TRUE(scripts().scTimer().enabled());
    bot.t.timers().advance(200);
    EXPECT_EQ(bot.queue.lines().size(), 4);
}

TEST_F(Scripting, MenuAndKeyActionsAreRegistered) {
    script("a.txt", "Sub Event_Load() : AddChat 0, \"loaded a\" : End Sub\r\n"
                    "Sub Event_Close() : AddChat 0, \"closed a\" : End Sub");
    // Nothing was loaded before this, so there is no module to close. The reload below has one and
    // runs its Event_Close.
    ASSERT_TRUE(bot->actions().run(BotAction::LoadScripts));
    EXPECT_TRUE(shows("loaded a"));
    EXPECT_FALSE(shows("closed a"));
    ASSERT_TRUE(bot->actions().run(BotAction::ReloadScripts));
    EXPECT_TRUE(shows("closed a"));
}

} // namespace
