/*
 * Sends chat and console lines through the dispatcher and compares the exact replies with the
 * values the bot then holds. Account data, home and trigger are also looked up in the profile
 * file, the option switches in settings.ini, since a change must be both in effect and saved.
 * Connection tests put in-memory sockets under the bot and compare the bytes written. Commands
 * leave state behind, so table tests mostly build a new bot for each row.
 */
#include "support/wiredbot.h"

#include "channel/events.h"
#include "channel/timedmoderation.h"
#include "commands/botcontrolcommands.h"
#include "commands/chatcommands.h"
#include "commands/greetidlecommands.h"
#include "commands/infocommands.h"
#include "core/inifile.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/memoryconnection.h"

#include <gtest/gtest.h>

namespace {

// A bot with an active profile file, users of several levels and one channel member.
struct ControlBot : WiredBot {
    ControlBot() {
        t->profile().trigger = ".";
        t.writeFile("profiles/Main.ini", "[Config]\r\nusername=MyBot\r\ntrigger=.\r\nproduct=RATS\r\n");
        // The file has to exist first. Loading it also makes it the file that later changes are
        // saved to.
        t->profiles().LoadProfile("Main.ini");
        t->users().SetUser("Owner", 100, "", "");
        t->users().SetUser("Boss", 80, "", "");
        t->users().SetUser("Twenty", 20, "", "");
        t->users().SetUser("Chief", 200, "", "");
        t->channelList().AddUser("bob", 35, "STAR", 0, "RATS 0 0");
        // Drops whatever the setup queued, so the first test line starts with an empty queue.
        queue.queued.clear();
    }
    QStringList say(const QString& line, const QString& speaker = "Owner") {
        // Clearing first means the result holds the replies to this line alone.
        queue.queued.clear();
        // The trigger is asked for each time, so the helper still works after a test has changed
        // it.
        t->commands().DispatchCommand(t->commands().trigger() + line, speaker, false, false,
                                      false, false);
        return queue.lines();
    }
    void console(const QString& line) {
        t->commands().DispatchCommand("/" + line, t->botName(), true, false, false, false);
    }
    // Reads the file itself, not the bot's copy, and so proves that the value was saved.
    QString profileValue(const QString& key) const {
        return readIni(t.path("profiles/Main.ini"), "Config", key);
    }
    QString setting(const QString& section, const QString& key) const {
        return readIni(t.path("settings.ini"), section, key);
    }
};

TEST(BotControlCommands, TriggerHomeAndAccountGoToTheProfileFile) {
    struct Case {
        const char* line;
        QStringList replies;
        const char* key;   // profile key written
        const char* value; // as the file holds it ("" for a protected secret)
    };
    // A trigger of one character is quoted and shown with its decimal code, 35 for '#'; a longer
    // one is shown as it is. settrigger without a word empties the trigger, unlike setname, which
    // then changes nothing. sethome takes the rest of the line, blanks included.
    const Case cases[] = {
        {"settrig !!", {"Trigger set to: !!"}, "trigger", "!!"},
        {"settrig #", {"Trigger set to: '#' (ALT+0035)"}, "trigger", "#"},
        {"settrigger", {"Trigger set to nothing."}, "trigger", ""},
        {"sethome The Void Lounge", {"Home Channel: The Void Lounge"}, "home", "The Void Lounge"},
        {"setname Other", {"New username set (Other)."}, "username", "Other"},
        {"setpass hunter2 extra", {"New password set."}, "password", ""},
        {"setkey ABCD-1234", {"New CDkey set."}, "cdkey", ""},
        {"setexpkey EFGH-5678", {"New expansion CDkey set."}, "expkey", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ControlBot w;
        EXPECT_EQ(w.say(c.line), c.replies);
        const QString stored = w.profileValue(c.key);
        // An empty value has two meanings in the table. For the password and the keys it stands
        // for protected text, which must begin with the marker; the settrigger row stores an empty
        // trigger and is kept out of that check.
        if (*c.value)
            EXPECT_EQ(stored, c.value);
        else if (QByteArray(c.line).startsWith("set") && !QByteArray(c.line).startsWith("settrig"))
            EXPECT_TRUE(stored.startsWith("enc:v1:")) << stored.toStdString(); // never in the clear
    }
    ControlBot w;
    w.say("setkey ABCD-1234");
    // The key is normalised before use: the dash goes and the letters become lower case.
    EXPECT_EQ(w->profile().cdkey, "abcd1234");
    w.say("setpass hunter2");
    EXPECT_EQ(w->profile().password, "hunter2");
    EXPECT_FALSE(w.t.readFile("profiles/Main.ini").contains("hunter2"));
    // The new trigger is the one commands are recognised by.
    w.say("settrig !");
    // say() now puts "!" in front, so an answer proves that the dispatcher uses the new trigger
    // too.
    EXPECT_EQ(w.say("whispercmds"), QStringList{"/w Owner Responses will now be whispered back."});
    // Without a word the account settings stay.
    EXPECT_EQ(w.say("setname"), QStringList{});
    EXPECT_EQ(w->profile().username, "MyBot");
}

TEST(BotControlCommands, AChangeThatCannotBeSavedSaysSo) {
    WiredBot w; // no profile file was ever loaded
    w->users().SetUser("Owner", 100, "", "");
    w->commands().DispatchCommand(".sethome Lobby", "Owner", false, false, false, false);
    const QStringList reply = w.queue.lines();
    ASSERT_EQ(reply.size(), 1);
    // Only the start is compared, as a reason may follow. The speaker must learn that the change
    // will not survive a restart.
    EXPECT_TRUE(reply[0].startsWith("Home Channel: Lobby (Not saved")) << reply[0].toStdString();
    // The new home is still in effect for this run.
    EXPECT_EQ(w->profile().home, "Lobby");
}

TEST(BotControlCommands, OpsModeTakesWordsAndTheThreeNumbers) {
    struct Case {
        const char* argument;
        const char* reply;
        int mode; // afterwards (the bot starts in 2)
    };
    const char* usage = "Use: opsmode off|limited|full (or 0, 1, 2)";
    const Case cases[] = {
        {"off", "Bot set to Ops-Only Mode/Commands", 0},
        {"opsonly", "Bot set to Ops-Only Mode/Commands", 0},
        {"ops", "Bot set to Ops-Only Mode/Commands", 0},
        {"limited", "Bot set to Limited Mode (Ops Commands + Greet/Idle)", 1},
        {"greet", "Bot set to Limited Mode (Ops Commands + Greet/Idle)", 1},
        {"full", "Bot set to Full Mode (all features activated)", 2},
        {"0", "Bot set to Ops-Only Mode/Commands", 0},
        {"1", "Bot set to Limited Mode (Ops Commands + Greet/Idle)", 1},
        {"Full", usage, 2}, // the words are case-sensitive
        {"3", usage, 2},
        {"-1", usage, 2},
        {"banana", usage, 2},
        {"", usage, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ControlBot w;
        // Set explicitly so that a refused argument can be seen to leave the mode at 2.
        w->settings().CommandMode = 2;
        // Trimming turns the row with an empty argument into the bare word, which gets the usage
        // text.
        EXPECT_EQ(w.say(QStringLiteral("opsmode %1").arg(c.argument).trimmed()),
                  QStringList{c.reply});
        EXPECT_EQ(w->settings().CommandMode, c.mode);
    }
}

TEST(BotControlCommands, OptionsQueueAndScreen) {
    ControlBot w;
    // The reply goes as the switch now says: whispered once it is on.
    EXPECT_EQ(w.say("whispercmds"), QStringList{"/w Owner Responses will now be whispered back."});
    EXPECT_TRUE(w->settings().WhisperCmds);
    EXPECT_EQ(w.setting("Options", "WhisperCmds"), "True");
    // Each call flips the switch. Off again, the reply goes to the channel without the /w prefix.
    EXPECT_EQ(w.say("whispercmds"), QStringList{"Responses will now be displayed in channel."});
    EXPECT_EQ(w.setting("Options", "WhisperCmds"), "False");

    EXPECT_EQ(w.say("fw Boss"), QStringList{"Forwarding whispers to [Boss]."});
    EXPECT_EQ(w->settings().ForwardWhisper, "Boss");
    for (const char* off : {"fw off", "fw 0", "forwardwhisper"}) {
        // Set again each round, because the round before emptied it and the check would then pass
        // without the command doing anything.
        w->settings().ForwardWhisper = "Boss";
        EXPECT_EQ(w.say(off), QStringList{"Whisper forwarding disabled."}) << off;
        EXPECT_EQ(w->settings().ForwardWhisper, "");
    }

    EXPECT_EQ(w.say("cq", "Boss"), QStringList{"Queue cleared."});
    // scq clears like cq but says nothing, so the counter is what shows that it ran: one clear
    // from each makes 2.
    EXPECT_EQ(w.say("scq", "Boss"), QStringList{});
    EXPECT_EQ(w.queue.clears, 2);

    w->settings().IgnoreGuests = true;
    EXPECT_EQ(w.say("unignoreguests", "Boss"), QStringList{"IgnoreGuests Disabled."});
    EXPECT_FALSE(w->settings().IgnoreGuests);
    EXPECT_EQ(w.setting("Ops", "IgnoreGuests"), "False");

    // cls empties the chat view for the console only.
    w->AddChat("something", 0xFFFFFF);
    EXPECT_EQ(w.say("cls", "Chief"), QStringList{});
    EXPECT_FALSE(w->chatView().isEmpty());
    w.console("cls");
    EXPECT_TRUE(w->chatView().isEmpty());
}

TEST(BotControlCommands, WindowAndScriptCommandsRunTheFrontEndsActions) {
    ControlBot w;
    w->users().SetUser("Top", 900, "", "");
    // No action is registered yet, so the command answers with a reason instead of doing nothing
    // in silence.
    EXPECT_EQ(w.say("minimize", "Top"), QStringList{"This bot runs without a window."});
    QStringList ran;
    const std::pair<BotAction, const char*> actions[] = {
        {BotAction::MinimizeWindow, "min"}, {BotAction::RestoreWindow, "restore"},
        {BotAction::HideWindow, "hide"},    {BotAction::ShowWindow, "show"},
        {BotAction::ScriptingOn, "load"},   {BotAction::ScriptingOff, "unload"},
        {BotAction::ReloadScripts, "reload"}};
    // The capture makes its own QString: a structured binding cannot be captured by name in C++17,
    // and the handler runs long after this loop.
    for (const auto& [action, name] : actions)
        w->actions().set(action, [&ran, name = QString(name)] { ran << name; });
    for (const char* word : {"minimize", "restore", "maximize", "hide", "show"})
        EXPECT_EQ(w.say(word, "Top"), QStringList{}) << word;
    // "restore" stands twice because maximize runs the same action.
    EXPECT_EQ(ran, (QStringList{"min", "restore", "restore", "hide", "show"}));

    ran.clear();
    w->profile().VBScripting = true;
    // Without an argument the command only reports, so no action for it shows up in the list
    // below.
    EXPECT_EQ(w.say("vbs"), QStringList{"VBScripting is Enabled."});
    // The argument is accepted in capitals here, unlike the words of opsmode.
    EXPECT_EQ(w.say("vbs OFF"), QStringList{"VBScripting Disabled."});
    EXPECT_FALSE(w->profile().VBScripting);
    EXPECT_EQ(w.say("scripting on"), QStringList{"VBScripting Enabled."});
    EXPECT_EQ(w.say("rs"), QStringList{"Script files reloaded."});
    EXPECT_EQ(ran, (QStringList{"unload", "load", "reload"}));
}

TEST(BotControlCommands, ConnectionCommandsUseTheMenusOperations) {
    ControlBot w;
    QStringList ran;
    w->actions().set(BotAction::Connect, [&] { ran << "connect"; });
    w->actions().set(BotAction::Disconnect, [&] { ran << "disconnect"; });
    // The first three words share the Connect action; reconnect does not run Disconnect first.
    for (const char* word : {"connect", "reconnect", "rc", "disconnect"})
        EXPECT_EQ(w.say(word), QStringList{}) << word;
    EXPECT_EQ(ran, (QStringList{"connect", "connect", "connect", "disconnect"}));
    // Below the owner's level nobody may.
    EXPECT_EQ(w.say("disconnect", "Boss"), QStringList{});
    // Still the four from above: level 80 got no reply and no action ran.
    EXPECT_EQ(ran.size(), 4);

    w.say("quit");
    EXPECT_EQ(w.t.endRequests(), std::vector<int>{0});
}

TEST(BotControlCommands, RejoinAndHomeSendTheJoinMessages) {
    ControlBot w;
    w->users().SetUser("Op", 80, "", "");
    EXPECT_EQ(w.say("rejoin", "Op"), QStringList{"Not connected to Battle.net."});
    EXPECT_EQ(w.say("home", "Op"), QStringList{"No home channel is set (sethome <channel>)."});

    // The order matters: the profile must be complete before Connect, the socket accepted before
    // anything is written, and online set before the bot will send a join.
    setUpLocalHashingProfile(w.t);
    w->connection().Connect();
    MemoryConnection& bnet = w.t.socket("sckBnet");
    bnet.accept();
    w->connection().setOnline(true);
    w->channel().channelName = "Op Room";
    w->profile().home = "Home Base";
    // Throws away what connecting wrote, so the next read holds only the command's bytes.
    bnet.takeWritten();

    EXPECT_EQ(w.say("rj", "Op"), QStringList{});
    // Each message is FF, an id and a little-endian WORD with the whole length, header included.
    // The first is a bare header of 4 bytes; the second has 4 + 4 + 8 = 16 = 0x10 with the name's
    // closing zero. The size 20 is given because the text contains zero bytes.
    EXPECT_EQ(bnet.takeWritten(), QByteArray("\xFF\x10\x04\x00"
                                             "\xFF\x0C\x10\x00\x02\x00\x00\x00Op Room\0",
                                             20));
    EXPECT_EQ(w.say("home", "Op"), QStringList{});
    // Home sends the join alone, with no message before it. Its length is 4 + 4 + 10 = 18 = 0x12.
    EXPECT_EQ(bnet.takeWritten(), QByteArray("\xFF\x0C\x12\x00\x02\x00\x00\x00Home Base\0", 18));
}

TEST(BotControlCommands, GameListAsksTheRealmWhileItIsConnected) {
    ControlBot w;
    EXPECT_EQ(w.say("gamelist", "Twenty"), QStringList{});
    MemoryConnection& mcp = w.t.socket("sckMCP");
    // With no realm connection the command is silent and writes nothing.
    EXPECT_EQ(mcp.takeWritten(), QByteArray());
    mcp.connectToHost("127.0.0.1", 6113);
    mcp.accept();
    // Anything written on connecting must not be mistaken for the request.
    mcp.takeWritten();
    w->settings().CommandMode = 1;
    EXPECT_EQ(w.say("gamelist", "Twenty"), QStringList{});
    // MCP_GAMELIST: WORD 1, DWORD 0, an empty string, after its length and id.
    EXPECT_EQ(mcp.takeWritten(), QByteArray("\x0A\x00\x05\x01\x00\x00\x00\x00\x00\x00", 10));
}

TEST(InfoCommands, Replies) {
    ControlBot w;
    w->settings().CommandMode = 2;
    w->profile().server = "useast.example";
    w->channel().channelName = "Op Room";
    // Level 20 is too low for this command, and a refusal is silent.
    EXPECT_EQ(w.say("server", "Twenty"), QStringList{});
    EXPECT_EQ(w.say("server", "Boss"), QStringList{"I am currently connected to useast.example."});
    EXPECT_EQ(w.say("where", "Boss"), QStringList{"MyBot in Op Room"});
    EXPECT_EQ(w.say("qc", "Boss"), QStringList{"Queue Count:0"});
    // Only the first word is taken as the name. 35 is the ping bob was added with.
    EXPECT_EQ(w.say("ping bob extra", "Twenty"), QStringList{"bob had a ping of 35 at logon."});
    // A name that is not in the channel reads as 0 instead of an error, and so does the speaker of
    // pingme, who was never added.
    EXPECT_EQ(w.say("ping nobody", "Twenty"), QStringList{"nobody had a ping of 0 at logon."});
    EXPECT_EQ(w.say("ping", "Twenty"), QStringList{});
    EXPECT_EQ(w.say("pingme", "Twenty"), QStringList{"Twenty had a ping of 0 at logon."});
    const QStringList time = w.say("time", "Twenty");
    ASSERT_EQ(time.size(), 1);
    EXPECT_TRUE(time[0].startsWith("Current time: ")) << time[0].toStdString();

    EXPECT_EQ(w.say("lw", "Boss"), QStringList{"No one has whispered this bot."});
    w->events().OnWhisperFrom("Fan", 0, "hi there");
    EXPECT_EQ(w.say("lw", "Boss"), QStringList{"Fan was the last person to whisper this bot."});
    w->events().OnWhisperFrom("Fan", 0, ".nope x");
    EXPECT_EQ(w.say("lastwhisper", "Boss"),
              QStringList{"[ Fan ] was the last person to whisper this bot. Message: [ .nope x ]"});

    // In ops-only mode the limited set answers only the owner's levels.
    w->settings().CommandMode = 0;
    EXPECT_EQ(w.say("ping bob", "Twenty"), QStringList{});
    EXPECT_EQ(w.say("ping bob", "Chief"), QStringList{"bob had a ping of 35 at logon."});
}

TEST(InfoCommands, UptimeText) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    // 90061000 ms are 90061 seconds, or 86400 + 3600 + 60 + 1, one of each unit. Parts of a second
    // are dropped and a negative time counts as none. The last row is the largest 32-bit value and
    // must not turn negative.
    const Case cases[] = {
        {0, "0 days, 0 hours, 0 minutes, 0 seconds."},
        {999, "0 days, 0 hours, 0 minutes, 0 seconds."},
        {90061000, "1 days, 1 hours, 1 minutes, 1 seconds."},
        {-5000, "0 days, 0 hours, 0 minutes, 0 seconds."},
        {std::int64_t(4294967295u), "49 days, 17 hours, 2 minutes, 47 seconds."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoCommands::uptimeText(c.ms), c.text) << c.ms;
}

TEST(InfoCommands, UptimeCountsFromTheConnectAcrossATickWrap) {
    ControlBot w;
    setUpLocalHashingProfile(w.t);
    w.t.clock().setTick(0xFFFFFF00u); // just before the tick count wraps
    w->connection().Connect();
    w.t.socket("sckBnet").accept();
    w->connection().setOnline(true);
    // The sum wraps to 60744. Subtracting the start in 32-bit unsigned arithmetic still gives
    // 61000 ms, the 1 minute and 1 second expected below; a signed or wider difference would come
    // out negative.
    w.t.clock().setTick(0xFFFFFF00u + 61000);
    const QStringList reply = w.say("uptime");
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].startsWith("Connection uptime: 0 days, 0 hours, 1 minutes, 1 seconds. "
                                    "System uptime: "))
        << reply[0].toStdString();
}

// The help lists what the speaker may use, from the dispatcher's own table.
TEST(InfoCommands, HelpFollowsTheAccessTableAndTheCommandMode) {
    struct Case {
        const char* what;
        const char* speaker;
        int mode;
        QByteArray accessIni;
        QStringList present;
        QStringList absent;
    };
    // The help groups words under their level in brackets, so a missing "[40]" shows that the
    // higher groups are left out whole. Ops-only mode takes say and time away from level 20 but
    // keeps whoami and ver.
    const Case cases[] = {
        {"a regular, full mode", "Twenty", 2, {}, {"[0]", "[10] whoami", "[20]", "say", "time"},
         {"[40]", "ban", "users", "quit"}},
        {"a regular, ops-only mode", "Twenty", 0, {}, {"whoami", "ver"}, {"say", "time", "help"}},
        {"an owner", "Owner", 2, {}, {"quit", "ban", "add", "time", "reconnect"}, {"cls"}},
        {"raised by Access.ini", "Twenty", 2, "[Numeric]\r\nwhoami=50\r\n", {"ver"}, {"whoami"}},
        {"disabled by Access.ini", "Owner", 2, "[Flags]\r\nban=X\r\n", {"kick"}, {"ban"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlBot w;
        w->settings().CommandMode = std::int16_t(c.mode);
        if (!c.accessIni.isEmpty()) w.t.writeFile("Access.ini", c.accessIni);
        // Built by hand because help() is called without the dispatcher, which means the level has
        // to be looked up here.
        CommandContext ctx;
        ctx.speaker = c.speaker;
        ctx.level = w->users().GetAccess(c.speaker);
        const QString help = InfoCommands(w.bot()).help(ctx);
        // Whole words: "ban" in "banned" does not count.
        const QStringList words = QString(help).replace(',', ' ').replace("\r\n", " ").split(' ');
        // An entry with a blank, such as "[10] whoami", was split apart above and can only be
        // found in the full text.
        for (const QString& p : c.present)
            EXPECT_TRUE(p.contains(' ') ? help.contains(p) : words.contains(p)) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(words.contains(a)) << a.toStdString() << "\n" << help.toStdString();
        // The limit holds for each line, not for the text as a whole.
        for (const QString& line : help.split("\r\n"))
            EXPECT_LE(line.size(), InfoCommands::kHelpLineLength);
    }
}

TEST(GreetIdleCommands, SwitchesTimeAndTexts) {
    ControlBot w;
    w->settings().CommandMode = 1;
    EXPECT_EQ(w.say("greet off", "Boss"), QStringList{"Greeting Disabled."});
    EXPECT_EQ(w.setting("GreetIdle", "GreetOn"), "False");
    EXPECT_EQ(w.say("greet", "Boss"), QStringList{"Greeting is Disabled."});
    EXPECT_EQ(w.say("idle 1", "Boss"), QStringList{"Idling Enabled."});
    EXPECT_EQ(w.setting("GreetIdle", "IdleOn?"), "True");

    struct Case {
        const char* argument;
        QStringList reply;
        int ms; // IdleTime afterwards (it starts at 60000)
    };
    // The time goes in half minutes: 2.3 becomes 2.5, or 150000 ms. Less than half a minute and
    // text that is no number are ignored without a reply. 35791 minutes are 2147460000 ms, and one
    // more would pass the largest 32-bit int, 2147483647.
    const Case cases[] = {
        {"2.3", {"Idle Time Set To: [2.5] Minutes."}, 150000},
        {"2", {"Idle Time Set To: [2] Minutes."}, 120000},
        {"0.5", {"Idle Time Set To: [0.5] Minutes."}, 30000},
        {"0.4", {}, 60000},
        {"abc", {}, 60000},
        {"", {}, 60000},
        {"99999", {"The idle time can be at most 35791 minutes."}, 60000},
        {"35791", {"Idle Time Set To: [35791] Minutes."}, 2147460000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Put back each round, so a refused argument must leave exactly 60000.
        w->settings().IdleTime = 60000;
        EXPECT_EQ(w.say(QStringLiteral("idletime %1").arg(c.argument).trimmed(), "Boss"), c.reply);
        EXPECT_EQ(w->settings().IdleTime, c.ms);
    }
    EXPECT_EQ(w.setting("GreetIdle", "IdleTime"), "2147460000");

    w->settings().IdleTime = 45000;
    w->settings().IdleOn = false;
    // Blanks at both ends go and those inside stay. The time in the reply is the current IdleTime,
    // which the command does not change.
    EXPECT_EQ(w.say("setidle   Come   and play  ", "Boss"),
              QStringList{"Idle message set and enabled.(Time: 45 seconds.)"});
    EXPECT_EQ(w->settings().IdleMsg, "Come   and play");
    EXPECT_TRUE(w->settings().IdleOn);
    EXPECT_EQ(w.setting("GreetIdle", "IdleMsg"), "Come   and play");
    EXPECT_EQ(w.setting("GreetIdle", "IdleOn?"), "True"); // from "idle 1", not from setidle
    // Without a text there is no reply.
    EXPECT_EQ(w.say("idlemsg", "Boss"), QStringList{});
    // The idle timer says it: 45 seconds round up to two 30-second ticks.
    w.queue.queued.clear();
    // This passes the tick at 30 seconds, which is too early for 45; the next second brings the
    // tick at 60.
    w.t.timers().advance(59000);
    EXPECT_EQ(w.queue.lines(), QStringList{});
    w.t.timers().advance(1000);
    EXPECT_EQ(w.queue.lines(), QStringList{"Come   and play"});

    // Off beforehand, so the check below proves that setting a text also turns greeting on.
    w->settings().GreetOn = false;
    EXPECT_EQ(w.say("greetmsg Hi ^U", "Boss"), QStringList{"Greet message set and enabled."});
    EXPECT_EQ(w->settings().GreetMsg, "Hi ^U");
    EXPECT_TRUE(w->settings().GreetOn);
    // A text longer than settings.ini keeps is cut where the file would cut it, and said.
    const QString longText(1000, 'g');
    EXPECT_EQ(w.say("setgreet " + longText, "Boss"),
              QStringList{"Greet message set and enabled. (cut to 254 characters)"});
    // Cut in memory as well as in the file, so the greeting stays the same after the settings are
    // read again.
    EXPECT_EQ(w->settings().GreetMsg, QString(254, 'g'));
    EXPECT_EQ(w.setting("GreetIdle", "GreetMsg"), QString(254, 'g'));
}

TEST(ChatCommands, SayAndKill) {
    struct Case {
        const char* speaker;
        QString text;
        QStringList queued;
    };
    // Level 20 gets its name put in front, so the line can never start a server command, and level
    // 80 loses the leading slashes. Level 100 may send commands, but a ban or kick of someone with
    // a higher level loses its first four characters: "/ban Chief" leaves " Chief" and "/kick
    // Chief" leaves "k Chief", both plain text. Squelch is let through, and so is a target of
    // lower level.
    const Case cases[] = {
        {"Twenty", "hello", {"Twenty says: hello"}},
        {"Twenty", "/ban Chief", {"Twenty says: /ban Chief"}},
        {"Boss", "//ban bob", {"ban bob"}},
        {"Owner", "/ban bob spam", {"/ban bob spam"}},
        {"Owner", "/ban Chief", {" Chief"}},
        {"Owner", "/BAN Chief", {" Chief"}}, // the server reads any letter case
        {"Owner", "/kick Chief", {"k Chief"}},
        {"Owner", "/squelch Chief", {"/squelch Chief"}},
        {"Chief", "/ban Owner", {"/ban Owner"}},
        {"Boss", "///", {}},
        {"Boss", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ControlBot w;
        w->settings().CommandMode = 2;
        // Trimmed so that the empty text becomes a bare "say", which queues nothing.
        EXPECT_EQ(w.say(("say " + c.text).trimmed(), c.speaker), c.queued);
    }

    ControlBot w;
    w->channelList().AddUser("bobby", 10, "STAR", 0x02, "RATS 0 0");
    w->channelList().AddUser("alice", 10, "STAR", 0, "RATS 0 0");
    // Without a wildcard the whole rest of the line is the target, and nobody of that name needs
    // to be present.
    EXPECT_EQ(w.say("kill bob the builder", "Boss"),
              QStringList{"/me blasts bob the builder's head off."});
    // With a wildcard there is one line for each matching member, in channel order, operators
    // included.
    EXPECT_EQ(w.say("kill bob*", "Boss"), (QStringList{"/me blasts bob's head off.",
                                                      "/me blasts bobby's head off."}));
    EXPECT_EQ(w.say("kill", "Boss"), QStringList{});
    EXPECT_EQ(w.say("kill bob", "Twenty"), QStringList{}); // access 30
}

} // namespace

namespace {

TEST(ClanCommands, TheClanChannelOpensAndClosesWithoutAClan) {
    struct Case {
        const char* line;
        QList<FakeQueue::Entry> queued;
    };
    // The number after each text is its queue priority: 4 for closing the channel, 2 for opening
    // it and 1 for the announcements. The command is queued before its announcement.
    const Case cases[] = {
        {".clan private", {{"/clan private", 4},
                           {"The clan channel is now private and only clan members may enter.", 1}}},
        {".c pub", {{"/clan public", 2}, {"The clan channel is now public and anyone can enter.", 1}}},
        {".clan Private", {}}, // the words are case-sensitive
        {"/clan motd Hello all", {{"/clan motd Hello all", 1}}}, // the console's own server command
        {".crank bob 2", {{"War3 not enabled.", 1}}}, // no clan without a Warcraft III logon
        {".profile bob", {}},                        // asked of the server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ControlBot w;
        // A row that starts with a slash is a console line and is spoken by the bot; the others
        // come from Chief, at level 200, with the trigger in front.
        const bool console = c.line[0] == '/';
        w->commands().DispatchCommand(c.line, console ? w->botName() : "Chief", console, false,
                                      false, false);
        // Compares whole entries, priorities included, where say() looks at the texts alone.
        EXPECT_EQ(w.queue.queued, c.queued);
    }
}

} // namespace
