// The whole command language at once: every word of the access table and every word a
// handler set answers has a row here, with the argument it is tried with and the shape
// of what it does. A speaker one level below the word's access is refused (nothing is
// said, queued, shown or ended); a speaker at the level is answered. A word added to the
// table or to a handler set without a row fails, and so does a table word no handler
// answers.
#include "support/absentplayer.h"
#include "support/wiredbot.h"

#include "channel/antiflood.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using Set = CommandRegistry::Set;

// Strips the leading stamp, so "[12:34:56] Cleared" becomes "Cleared" and a row's pattern need not
// depend on the hour. The caret keeps the match to the start of the line; a time inside the text
// stays.
const QRegularExpression kTimeStamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ?"));



// A bot in full command mode with operator status, one member in its channel, and one
// listed user at the level under test ("At") and one just below it ("Below").
struct TableBot : WiredBot {
    // The level decides who is listed: at 10, At has 10 and Below has 9. At 1 only At is added,
    // since one less would be 0, and Below then speaks as an unlisted user. At 0 neither is
    // listed, which also suits callers that need just the command registry.
    explicit TableBot(int level) {
        t->profile().trigger = ".";
        t->profile().server = "test.example";
        t->settings().CommandMode = 2;
        // Gives the music commands a player that counts as not loaded, so their rows can expect
        // one fixed reply whatever runs on the test machine.
        t->setMediaPlayer(&player);
        channel.ops = true;
        // The bot holds operator status alone; bob joined after it.
        t->channelList().AddUser("MyBot", 0, "STAR", 0x02, "RATS 0 0");
        // bob is the target of many rows, and two depend on this line: ping expects his 20, and
        // lastban 1 expects him as the latest arrival. Another user added after him would change
        // that ban.
        t->channelList().AddUser("bob", 20, "STAR", 0, "RATS 0 0");
        if (level > 0)
            t->users().SetUser("At", level, "", "");
        if (level > 1)
            t->users().SetUser("Below", level - 1, "", "");
        // The marker line must be there before the snapshot: any text starts with an empty string,
        // so with an empty snapshot run() could not tell a cleared view from an untouched one. The
        // snapshot comes last so that lines written during set-up are not taken for a command's
        // doing.
        t->AddChat("before", 0xFFFFFF);
        chatBefore = t->chatView().plainText();
    }

    // What one line did: queued lines "Q<priority> <text>", "SWEEP <mode>" for a
    // channel sweep begun, new chat view lines "C <text>" (without
    // their time stamp), "CLEARED" when the chat view was emptied, "END <code>" for an
    // ended process.
    QString run(const QString& speaker, const QString& word, const QString& argument,
                bool console) {
        const QString rest = argument.isEmpty() ? QString() : " " + argument;
        // The console path ignores the speaker: the line goes in under the bot's own name with a
        // slash, while a channel line carries the trigger set in the constructor.
        if (console)
            t->commands().DispatchCommand("/" + word + rest, t->botName(), true, false, false,
                                          false);
        else
            t->commands().DispatchCommand("." + word + rest, speaker, false, false, false, false);
        // The transcript is grouped by kind, not by time: queued lines, sweep, chat view, end
        // requests. A multi-line pattern has to follow that order, as the reloadscript row does
        // with its Q1 line before its C line.
        QStringList out;
        for (const FakeQueue::Entry& e : queue.queued)
            out << "Q" + QString::number(e.priority) + " " + e.line;
        // The queue is emptied here, but chatBefore keeps its value from the constructor, so a
        // second run on the same bot would list the first one's chat lines again. Use a new
        // TableBot for each command.
        queue.queued.clear();
        // The sweep's mode appears as the enum's number, and the rows fix 1 for ban, 2 for
        // squelch, 3 for shitlist and 4 for exile. Renumbering SweepMode breaks them.
        if (t->antiFlood().sweepMode() != AntiFlood::SweepMode::None)
            out << "SWEEP " + QString::number(int(t->antiFlood().sweepMode()));
        const QString chat = t->chatView().plainText();
        // The view is expected to grow at its end, so losing the old text as a prefix means it was
        // emptied. In that case the remaining lines are not listed, and cls gives exactly CLEARED.
        // Otherwise the part after the snapshot is split at line breaks, and empty pieces are
        // dropped.
        if (!chat.startsWith(chatBefore))
            out << QStringLiteral("CLEARED");
        else
            for (const QString& line : chat.mid(chatBefore.size()).split(QStringLiteral("\r\n")))
                if (!line.isEmpty())
                    out << "C " + QString(line).remove(kTimeStamp);
        for (int code : t.endRequests())
            out << "END " + QString::number(code);
        // When nothing happened the list is empty and so is the result. The refusal check compares
        // with exactly that, and the rows whose pattern is ^$ expect it too.
        return out.join(QLatin1Char('\n'));
    }

    AbsentPlayer player;
    QString chatBefore;
};

// One row serves a command and its aliases, but each word is run by itself on its own bot. The
// argument and the pattern must therefore hold for each alias, at whatever level the table gives
// it.
struct Row {
    const char* words;    // a command and its aliases
    // Also used for the refused attempt, so it should be one the command would act on; otherwise
    // silence proves nothing about access.
    const char* argument; // what the command is tried with
    // Searched for anywhere in the transcript, with ^ and $ working on each line, so lines a
    // pattern does not name are let through. To demand two neighbouring lines, join them with \n
    // as the clan row does. A bare ^$ asks for silence, because each entry starts with a tag and
    // leaves no empty line to match.
    const char* expected; // a pattern the transcript must match (lines anchored)
    // Left false for createclan and toggleinvite, although they are the console's alone: their
    // rows try the channel and expect silence. The refused attempt is made from the channel even
    // when this is true.
    bool console = false; // only the console is answered: tried from there at the level
};


// clang-format off
const Row kRows[] = {
    // Control of the bot.
    {"cls clearscreen", "", "^CLEARED$", true},
    {"minimize", "", R"(^Q1 This bot runs without a window\.$)"},
    {"restore maximize", "", R"(^Q1 This bot runs without a window\.$)"},
    {"hide", "", R"(^Q1 This bot runs without a window\.$)"},
    {"show", "", R"(^Q1 This bot runs without a window\.$)"},
    {"quit", "", "^END 0$"},
    {"reconnect rc connect", "", R"(^C Attempting to connect\.\.\.$)"},
    {"disconnect", "", R"(^C BNET: Disconnected\. \(Command\)$)"},
    {"rejoin rj", "", R"(^Q1 Not connected to Battle\.net\.$)"},
    {"home", "", R"(^Q1 No home channel is set)"},
    {"sethome", "The Lobby", "^Q1 Home Channel: The Lobby"},
    {"settrig settrigger", "!", R"(^Q1 Trigger set to: '!' \(ALT\+0033\))"},
    {"setname", "NewName", R"(^Q1 New username set \(NewName\)\.)"},
    {"setpass", "hunter2", R"(^Q1 New password set\.)"},
    {"setkey", "ABCD-EFGH", R"(^Q1 New CDkey set\.)"},
    {"setexpkey", "ABCD-EFGH", R"(^Q1 New expansion CDkey set\.)"},
    {"opsmode ops commandmode", "full", R"(^Q1 Bot set to Full Mode \(all features activated\)$)"},
    {"whispercmds", "", R"(^Q1 /w At Responses will now be whispered back\.$)"},
    {"forwardwhisper fw", "bob", R"(^Q1 Forwarding whispers to \[bob\]\.$)"},
    {"cq clearqueue", "", R"(^Q1 Queue cleared\.$)"},
    {"scq silentlyclearqueue", "", "^$"},
    {"vbscript vbs script scripting", "", R"(^Q1 VBScripting is Enabled\.$)"},
    {"reloadscript rs", "", R"(^Q1 Script files reloaded\.\nC Script files loaded: )"},
    {"unignoreguests", "", R"(^Q1 IgnoreGuests Disabled\.$)"},
    // Users.
    {"add set", "newbie 5 grunt", R"(^Q1 \[newbie\] added to bot with Access: 5, and Rank: grunt$)"},
    {"rem del remove delete", "nobody", R"(^Q1 User \[nobody\] not found$)"},
    {"setrank", "nobody grunt", R"(^Q1 User \[nobody\] not found$)"},
    {"setflag setflags", "nobody ab", R"(^Q1 User \[nobody\] not found$)"},
    {"promote", "bob", R"(^Q1 Ranks system not activated\.$)"},
    {"demote", "bob", R"(^Q1 Ranks system not activated$)"},
    {"ranks", "", "^Q1 ranks system not activated$"},
    {"whoami", "", R"(^Q1 \[At\] Access: \d+ \| Rank: None$)"},
    {"whois find", "At", R"(^Q1 \[At\] Access: \d+ \| Rank: None$)"},
    {"users", "", R"(^Q1 Users: .*\(\d users\)$)"},
    {"lastseen seen", "bob", "^Q1 .*bob"},
    // Information.
    {"ver version about", "", R"(^Q1 Tarrow v\d+\.\d+\.\d+ \(Quillon Edition\)$)"},
    {"server", "", R"(^Q1 I am currently connected to test\.example\.$)"},
    {"uptime", "", R"(^Q1 Connection uptime: 0 days, 0 hours, 0 minutes, 0 seconds\. System uptime: \d+ days, \d+ hours, \d+ minutes, \d+ seconds\.$)"},
    {"where channel", "", "^Q1 MyBot in $"},
    {"queuecount qc", "", "^Q1 Queue Count:0$"},
    {"time date", "", "^Q1 Current time: .+ - .+$"},
    {"commands cmdlist commandlist", "", R"(^Q1 Partial list: \[10\] whoami)"},
    {"help", "", R"(^Q1 Your commands \(trigger \.\): \[0\] )"},
    {"pingme", "", "^Q1 At had a ping of 0 at logon\\.$"},
    {"ping", "bob", "^Q1 bob had a ping of 20 at logon\\.$"},
    {"lastwhisper lw", "", R"(^Q1 No one has whispered this bot\.$)"},
    // Greeting and idle message.
    {"greet", "off", R"(^Q1 Greeting Disabled\.$)"},
    {"idle", "on", R"(^Q1 Idling Enabled\.$)"},
    {"idletime", "2.3", R"(^Q1 Idle Time Set To: \[2\.5\] Minutes\.$)"},
    {"setidle idlemsg", "still here", R"(^Q1 Idle message set and enabled\.\(Time: 60 seconds\.\)$)"},
    {"setgreet greetmsg", "hi ^U", R"(^Q1 Greet message set and enabled\.$)"},
    // The full set.
    {"say", "hello", "^Q1 (At says: )?hello$"},
    {"kill", "bob", "^Q1 /me blasts bob's head off\\.$"},
    // Clan and profiles, on a bot without a clan (not a Warcraft III logon).
    {"clan c", "priv", R"(^Q4 /clan private\nQ1 The clan channel is now private and only clan members may enter\.$)"},
    {"crank", "bob grunt", R"(^Q1 War3 not enabled\.$)"},
    {"cremove crem", "bob", R"(^Q1 War3 not enabled\.$)"},
    {"cinfo", "bob", R"(^Q1 War3 not enabled\.$)"},
    {"createclan", "TAG Name", "^$"}, // the console's alone
    {"acceptinvite", "", R"(^Q1 War3 not enabled\.$)"},
    {"declineinvite", "", R"(^Q1 War3 not enabled\.$)"},
    {"toggleinvite", "", "^$"}, // the console's alone
    {"autorank", "on", R"(^Q1 Clan Auto Ranking Enabled\.$)"},
    {"refreshclanlist rf", "", R"(^Q1 Your aren't in a WarCraft III Clan!$)"},
    {"invite", "bob", R"(^Q1 War3 not enabled\.$)"},
    {"rshaman rotateshaman", "on", R"(^Q1 Shaman Rotating Enabled\.$)"},
    {"motd", "", "^$"},
    {"ddp", "bob", R"(^Q1 War3 is not enabled!$)"},
    {"dp", "bob", R"(^Q1 War3 not enabled\.$)"},
    {"profile", "bob", "^$"}, // asked of the server; its answer is said later
    // Moderation.
    {"ban b", "bob spam", "^Q3 /ban bob spam$"},
    {"kick k boot", "bob", "^Q2 /kick bob$"},
    {"squelch ignore", "bob", "^Q2 /squelch bob bob$"},
    {"unsquelch unignore", "bob", "^Q2 /unsquelch bob$"},
    {"unban u", "bob", "^Q2 /unban bob$"},
    {"ipban ip", "bob", "^Q3 /ban bob$"},
    {"unipban unip", "bob", "^Q3 /unban bob$"},
    {"exile e", "bob", R"(^Q3 /ban bob \[Exiled\]$)"},
    {"unexile", "bob", R"(^Q1 User \[bob\] not found$)"},
    {"fban", "bob", "^$"}, // handed to the protections' ban, which the fake channel records
    {"timeban tb", "bob 2", R"(^Q3 /ban bob Timeban \[2 minutes\] $)"},
    {"timebans listtimebans", "", "^Q1 Timebans:"},
    {"lastban lb", "1", "^Q3 /ban bob Last 1$"},
    {"designate des", "bob", "^Q1 /designate bob$"},
    {"op giveup", "bob", "^Q2 /designate bob\nQ1 /rejoin$"},
    {"join j", "Lobby", "^Q1 /j Lobby$"},
    {"safecheck", "bob", R"(^Q1 User \[bob\] not safelisted$)"},
    {"safelist safeadd", "", "^Q1 Safelist: "},
    {"safedel saferem", "bob", "^Q1 .*bob"},
    {"shitlist sl sa shitadd", "", "^Q1 Shitlist: "},
    {"shitdel shitrem sd", "bob", "^Q1 .*bob"},
    {"tagban ta tl tagadd taglist tagbans", "", "^Q1 TagBans: "},
    {"tagdel tagrem td", "[x]", "^Q1 .*\\[x\\]"},
    {"hatelist", "bob", "^Q1 bob was shitlisted"},
    {"clearbanlist cbl", "", R"(^Q1 Cleared banned list\.$)"},
    {"banned", "", "^Q1 "},
    {"bancount", "", "^Q1 0 users have been banned\\.$"},
    {"isbanned", "bob", "^Q1 bob isn't banned\\.$"},
    {"mail", "bob hello", "^Q1 /w At BotMail sent to bob"},
    {"mailall", "hello", "^Q1 BotMail sent to all users\\.$"},
    {"accessmail", "5 hello", "^Q1 BotMail sent to all users with 5\\+ access$"},
    {"inbox", "", "^$"},
    {"clearmsgs clear", "", "^C Cleared \\*0\\* read messages\\.$", true},
    {"friend friends", "", R"(^C \[Friends\] 0 of 0 friends online\.$)", true},
    {"gamelist", "", "^Q1 /gamelist$", true},
    // Protections.
    {"channelban cban sweepban csweep channelsweep", "Lobby", "^SWEEP 1$"},
    {"channelsquelch cs csquelch sweepsquelch", "Lobby", "^SWEEP 2$"},
    {"channelshitlist cshit cshitlist sweepshit", "Lobby", "^SWEEP 3$"},
    {"channelexile ce cexile sweepexile", "Lobby", "^SWEEP 4$"},
    {"passprotect chpw pass passmode", "", "^Q1 Pass Protection "},
    {"chanpass changepass", "secret", R"(^Q1 /w At Channel Password set to "secret"$)"},
    {"getpass password", "", R"(^Q1 /w At Current Password: \[\]$)"},
    {"passdelay", "5", R"(^Q1 Password delay set to \[5\] seconds$)"},
    {"open openchannel", "5", R"(^Q3 /clan public\nQ1 Channel opened for \[5\] seconds$)"},
    {"auth authorize", "bob", R"(^Q1 \[bob\] Authorized for Channel Entry$)"},
    {"resetauth resetpasslist clearauth", "", "^Q1 Pass Authorization List Cleared$"},
    {"lockdown", "", R"(^Q3 /ban bob \[Lockdown\]\nQ1 Channel lockdown enabled; required access: 20$)"},
    {"floodmode f flood floodprotect", "on", "^Q1 FloodProtection turned to: 1\\. "},
    {"efp", "", R"(^Q1 \{Full Lockdown Disabled\}$)"},
    {"levelkick", "5", R"(^Q1 Level-Kick Set to\(5\)$)"},
    {"levelban", "5", R"(^Q1 Level-Ban Set to\(5\)$)"},
    {"levelmessage levelmsg", "too low", R"(^Q1 LevelBan Message: "too low"$)"},
    {"status", "", "^Q1 OPS:>>   FloodMode: 0;(.|\n)*Q1 OPS:>>  EFP: 0;"},
    {"rr reloadsettings reloadranks rset reloadset", "", "^Q1 Reloading Settings$"},
    {"clientban cb", "", "^Q1 Tarrow Clientban: Enable: False; Banned Clients: $"},
    {"cadd cbadd clientbanadd", "sc", R"(^Q1 Clientbanning for StarCraft is Enabled\.$)"},
    {"clientrem clientremove cbrem cbremove", "sc", R"(^Q1 Clientbanning for StarCraft is Disabled\.$)"},
    {"peonban pb", "", "^Q1 Peonban status: Disabled; "},
    {"removeonyell roy", "", R"(^Q1 Remove on Yell is Disabled\.$)"},
    {"quiettime qt", "", R"(^Q1 Quiet Time is Disabled\. Punishment: Kicking$)"},
    {"ignoreguests ig", "", R"(^Q1 IgnoreGuests is Disabled\.$)"},
    {"ipbans", "", R"(^Q1 IPBanning is (En|Dis)abled\.$)"},
    {"spamban", "", R"(^Q1 SpamBan is (En|Dis)abled\.$)"},
    {"fasttalk fasttalkban", "", "^Q1 FastTalk"},
    {"rejoinban", "", "^Q1 Fast Rejoin Ban"},
    {"massload", "", "^Q1 MassLoad Ban"},
    {"botban bb", "", "^Q1 BotBan"},
    {"smartban", "", "^Q1 SmartBan"},
    {"loadmode lm", "", R"(^Q1 Loadmode is Disabled\.$)"},
    {"repeatban rb", "", R"(^Q1 RepeatBan is enabled\.$)"},
    {"clansafe clansafelist csl", "", R"(^Q1 Auto safelist is disabled\.$)"},
    // The music player.
    {"play", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"stop", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"fos", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"next", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"previous prev", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"pause", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"shuffle", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"repeat", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"setvol sv volume", "50", R"(^Q1 iTunes is not loaded\.$)"},
    {"mp3 music np", "", R"(^Q1 iTunes is not loaded\.$)"},
    {"playnum", "2", R"(^Q1 Winamp is not loaded\.$)"},
    {"loadwinamp usewinamp", "", R"(^Q1 No program is set for Winamp)"},
    {"loaditunes useitunes", "", R"(^Q1 No program is set for iTunes)"},
};
// clang-format on

// Every word some handler set answers, and every word of the built-in table.
QStringList everyWord() {
    TableBot w(0);
    QSet<QString> words;
    for (const QString& word : AccessTable::builtInWords())
        words.insert(word);
    for (Set set : {Set::Moderation, Set::General, Set::Limited, Set::Full})
        for (const QStringList& command : w->commands().registry().commands(set))
            for (const QString& word : command)
                words.insert(word);
    // The set has already folded words found in several places into one, but it has no fixed
    // order; sorting makes failures come in the same order on each run.
    QStringList sorted = words.values();
    sorted.sort();
    return sorted;
}

// Whole words are compared, not substrings: a search for "b" in the raw text would stop at the
// vbscript row instead of reaching "ban b". The result points into the static table, so it stays
// valid; nullptr means the word has no row.
const Row* rowOf(const QString& word) {
    for (const Row& row : kRows)
        if (QString::fromLatin1(row.words).split(QLatin1Char(' ')).contains(word))
            return &row;
    return nullptr;
}

// Asks the registry directly because a transcript cannot settle it: for a row that expects
// silence, such as scq, a word without a handler would look the same as one that worked. One set
// that takes the word is enough.
bool answered(const QString& word) {
    TableBot w(0);
    const CommandRegistry& r = w->commands().registry();
    for (Set set : {Set::Moderation, Set::General, Set::Limited, Set::Full})
        if (r.handles(set, word))
            return true;
    return false;
}

// Each word gets its trials on separate bots, so nothing the refused attempt left behind can
// colour the answered one. For a word at level 10, Below speaks with 9 and has to leave an empty
// transcript, then At speaks with 10 and has to match the row.
TEST(CommandTable, EveryWordIsRefusedBelowItsAccessAndAnsweredAtIt) {
    int tried = 0;
    for (const QString& word : everyWord()) {
        SCOPED_TRACE(word.toStdString());
        const int level = AccessTable::builtInAccess(word);
        const Row* row = rowOf(word);
        // An ASSERT, since the row is dereferenced next. It leaves the test at once, so words
        // later in the sorted list are not tried until the row exists.
        ASSERT_NE(row, nullptr) << "no row for the command word " << word.toStdString();
        EXPECT_TRUE(answered(word)) << "no handler set answers " << word.toStdString();
        const QRegularExpression expected(QString::fromUtf8(row->expected),
                                          QRegularExpression::MultilineOption);
        // A malformed pattern would match nothing and look like a wrong reply; this tells the two
        // apart.
        ASSERT_TRUE(expected.isValid());

        // A word at level 0 has no level beneath it to refuse.
        if (level > 0) {
            TableBot below(level);
            EXPECT_EQ(below.run("Below", word, row->argument, false), QString())
                << "answered one level below " << level;
        }
        TableBot at(level);
        const QString transcript = at.run("At", word, row->argument, row->console);
        EXPECT_TRUE(expected.match(transcript).hasMatch())
            << "at level " << level << ": " << transcript.toStdString() << "\nexpected "
            << row->expected;
        // Counted so that an empty or shortened word list cannot pass: with no words the loop
        // would make no check at all.
        ++tried;
    }
    // The table holds 269 words and aliases; the handler sets add their own.
    EXPECT_GE(tried, 269);
}

// The reverse of the test above, which looks up rows by word and so would not notice a row that no
// word leads to, such as one with a misspelt alias. A double space in a row's words fails here
// too, as split() then yields an empty word.
TEST(CommandTable, EveryRowNamesWordsThatExist) {
    const QStringList words = everyWord();
    for (const Row& row : kRows)
        for (const QString& word : QString::fromLatin1(row.words).split(QLatin1Char(' ')))
            EXPECT_TRUE(words.contains(word)) << "row for an unknown word " << word.toStdString();
}

} // namespace
