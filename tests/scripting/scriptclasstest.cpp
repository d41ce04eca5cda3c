// ssc and BotVars as scripts call them, against a bot on virtual time.
#include "scripthostsupport.h"

#include "access/banlist.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/channellist.h"
#include "channel/events.h"
#include "net/packet.h"
#include "net/packetbuffer.h"
#include "net/tcpconnection.h"
#include "access/likepattern.h"
#include "scripting/scriptclass.h"
#include "scripting/virtualkeys.h"
#include "social/clan.h"
#include "social/profilelookup.h"

#include <gtest/gtest.h>

namespace {

using ObjectModel = ScriptHostFixture;

// Runs `code` as the body of Event_Load in a fresh module and answers the chat lines it
// showed with AddChat.
class Ssc : public ObjectModel {
protected:
    // Empties the queue and the view first, so checks see the output of this run only. The code
    // executes inside load(), so users, channel members and other modules must be set up before
    // the call. Only probe.txt is overwritten: a script that a test added earlier is loaded along
    // with it.
    void run(const QByteArray& code) {
        bot.queue.queued.clear();
        script("probe.txt", "Sub Event_Load()\r\n" + code + "\r\nEnd Sub");
        clearView();
        load();
    }
    // Scripts mark their results with "= ", which is cut off here. Load messages and script errors
    // lack the mark and are left out, so a failed statement appears as a missing entry; view()
    // shows the reason.
    QStringList said() const {
        QStringList out;
        for (const QString& line : lines())
            if (line.startsWith("= ")) out << line.mid(2);
        return out;
    }
};

// Each word has 9 characters, so 50 words and 49 blanks give 499. A word with its blank takes 10,
// so a piece of at most 209 that ends in a blank holds no more than 20 words, or 200 characters.
// Two pieces can't hold the text. Blanks stay at the end of their piece, so joining the pieces
// restores the message exactly.
TEST_F(Ssc, DspSplitsLongMessagesAtBlanksAndAddressesWhispers) {
    QString words;
    for (int i = 0; i < 50; ++i)
        words += QString("word%1").arg(i, 5, 10, QChar('0')) + (i < 49 ? " " : "");
    ASSERT_EQ(words.size(), 499);
    const QStringList pieces = ScriptClass::splitMessage(words);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_TRUE(pieces[0].endsWith(' '));
    EXPECT_TRUE(pieces[1].endsWith(' '));
    EXPECT_FALSE(pieces[2].endsWith(' '));
    for (const QString& p : pieces)
        EXPECT_LE(p.size(), 209);
    EXPECT_EQ(pieces.join(QString()), words);

    // The first argument picks the target: 1 queues plain text, 2 puts "/me" before it, 3 whispers
    // to the named user, 4 shows it locally without queueing, and 0 queues nothing. The last
    // argument of the first call is the queue priority.
    run("dsp 1, \"" + words.toUtf8() + "\", \"Ulric\", 0, 2\r\n"
        "dsp 2, \"waves\"\r\ndsp 3, \"psst\", \"Ulric\"\r\ndsp 4, \"local only\", , vbRed\r\ndsp 0, \"nothing\"");
    QStringList expected = pieces;
    expected << "/me waves" << "/w Ulric psst";
    EXPECT_EQ(bot.queue.lines(), expected);
    EXPECT_EQ(bot.queue.queued[0].priority, 2);
    EXPECT_TRUE(shows("local only"));

    // With this product a whisper's target name needs a leading "*". run() emptied the queue, so
    // this whisper is its sole entry.
    bot->profile().product = "VD2D";
    run("dsp 3, \"hi\", \"Ulric\"");
    EXPECT_EQ(bot.queue.lines(), QStringList{"/w *Ulric hi"});
}

TEST_F(Ssc, AddQTakesANumericPriorityElseOne) {
    // A number given as text counts, so "2" gives priority 2, while "x" or no argument gives 1.
    // The five blank entries are what the two PadQueue calls add together.
    run("AddQ \"a\", 3\r\nAddQ \"b\", \"x\"\r\nAddQ \"c\"\r\nAddQ \"d\", \"2\"\r\nPadQueue\r\nPadQueue 2");
    const QList<FakeQueue::Entry> expected{{"a", 3}, {"b", 1}, {"c", 1}, {"d", 2}, {"", 1},
                                           {"", 1},  {"", 1}, {"", 1}, {"", 1}};
    EXPECT_EQ(bot.queue.queued, expected);
}

TEST_F(Ssc, UserDatabaseAndListQueries) {
    bot->users().SetUser("Ulric", 70, "A", "Elder");
    bot->safelist().AddToSafelist("vera");
    bot->banlist().AddToBanlist("spammer", "spam");
    // GetDBEntry answers through its arguments, and the same three variables are reused: for
    // "nobody" it must overwrite Ulric's 70, A and Elder with 0 and blanks. The bot's own name
    // answers 1000 without a SetUser call here. Names match whatever their case. banAccess
    // compares two users: 70 against 0 is True, the reverse False.
    run("Dim a, f, r\r\n"
        "GetDBEntry \"ulric\", a, f, r : AddChat 0, \"= \" & a & \"|\" & f & \"|\" & r\r\n"
        "GetDBEntry \"nobody\", a, f, r : AddChat 0, \"= \" & a & \"|\" & f & \"|\" & r\r\n"
        "GetDBEntry \"mybot\", a, f : AddChat 0, \"= \" & a & \"|\" & f\r\n"
        "AddChat 0, \"= \" & getUserAccess(\"ULRIC\") & \"|\" & isSafelisted(\"Vera\") & \"|\" & "
        "isShitlisted(\"Spammer\") & \"|\" & isShitlisted(\"vera\")\r\n"
        "AddChat 0, \"= \" & banAccess(\"ulric\", \"nobody\") & \"|\" & banAccess(\"nobody\", \"ulric\")");
    EXPECT_EQ(said(), (QStringList{"70|A|Elder", "0||", "1000|", "70|True|True|False",
                                   "True|False"}))
        << view();
}

TEST_F(Ssc, BanKickUnbanActsOnlyBelowTheSpeakersAccess) {
    bot->users().SetUser("Ulric", 50, "", "");
    // The number after the text is the speaker's access, and the next one picks ban (the default),
    // kick or unban. Ulric has 50, so a speaker with 50 queues nothing but one with 90 may kick
    // him. Mode 7 queues nothing either. Only the first word is the name looked up: in "Ulric x"
    // the x is passed on as the reason.
    run("BanKickUnban \"Vera go away\", 40\r\nBanKickUnban \"Vera\", 40, 1\r\n"
        "BanKickUnban \"Vera\", 40, 2\r\nBanKickUnban \"Ulric\", 50\r\nBanKickUnban \"Vera\", 40, 7\r\n"
        "AddChat 0, \"= [\" & BanKickUnban(\"Ulric x\", 90, 1) & \"]\"");
    const QList<FakeQueue::Entry> expected{
        {"/ban Vera go away", 3}, {"/kick Vera", 2}, {"/unban Vera", 2}, {"/kick Ulric x", 2}};
    EXPECT_EQ(bot.queue.queued, expected);
    EXPECT_EQ(said(), QStringList{"[]"});
}

TEST_F(Ssc, ChannelMembersAsScriptsSeeThem) {
    // The product is the first word of the statstring, read backwards: "PX3W" becomes the W3XP
    // that the script sees for Vera.
    bot->events().OnShowUser("Ulric", 0x02, "RATS 0 0 0 0 0 0 0 0 RATS", 45);
    bot->events().OnShowUser("Vera", 0, "PX3W 3 W3H1 0", 120);
    // Virtual time, so the three seconds pass at once. They return as JoinedTime and as data index
    // 6, both 3 for Vera.
    bot.t.clock().advance(3000);
    // Positions count from 1, and one past the end gives a blank name. For an unknown name the
    // lookups differ: ping 0, internal data -5, and from Channel an object with a blank name
    // instead of an error. WCChannel's result leaves slot 0 blank and starts its matches at 1, so
    // one match gives UBound 1.
    run("AddChat 0, \"= \" & Join(ChannelList, \",\") & \"|\" & GetInternalUserCount\r\n"
        "AddChat 0, \"= \" & GetPositionByName(\"vera\") & \"|\" & GetNameByPosition(1) & \"|[\" & "
        "GetNameByPosition(3) & \"]\"\r\n"
        "AddChat 0, \"= \" & PingByName(\"Vera\") & \"|\" & PingByName(\"nobody\")\r\n"
        "AddChat 0, \"= \" & GetInternalDataByUsername(\"ulric\", 1) & \"|\" & "
        "GetInternalDataByUsername(\"Vera\", 3) & \"|\" & GetInternalDataByUsername(\"nobody\", 2) & \"|\" & "
        "GetInternalData(2, 2) & \"|\" & GetInternalDataByUsername(\"Vera\", 6)\r\n"
        "Set u = Channel(\"vera\") : AddChat 0, \"= \" & u.Username & \"|\" & u.Product & \"|\" & u.Ping & \"|\" & u.JoinedTime\r\n"
        "Set n = Channel(\"nobody\") : AddChat 0, \"= [\" & n.Username & \"]|\" & n.Ping\r\n"
        "w = WCChannel(\"v*\") : AddChat 0, \"= [\" & w(0) & \"]\" & w(1) & \"|\" & UBound(w)");
    EXPECT_EQ(said(), (QStringList{"Ulric,Vera|2", "2|Ulric|[]", "120|0", "2|W3XP|-5|120|3",
                                   "Vera|W3XP|120|3", "[]|0", "[]Vera|1"}))
        << view();
}

TEST_F(Ssc, CommandsFromScriptsGoThroughTheDispatcher) {
    script("cmd.txt", "Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                      "    If w = \"echo\" Then Event_ParseCommand = s & \" \" & l & \" \" & a\r\nEnd Function");
    // The two calls take their arguments in opposite order, speaker first or text first. Both must
    // split "/echo one" into the command word and its argument and reach cmd.txt, loaded beside
    // the probe, with the bot's access of 1000.
    run("Command \"MyBot\", \"/echo one\", True\r\nBotCommand \"/echo two\", \"MyBot\", True");
    EXPECT_TRUE(shows("MyBot 1000 one")) << view();
    EXPECT_TRUE(shows("MyBot 1000 two")) << view();
}

TEST_F(Ssc, SmallHelpers) {
    bot.t.writeFile("ranks.txt", "{Elder|80}\r\n{Peon|10}\r\nnot a rank|99\r\n");
    bot.t.writeFile("scripts/Disabled/old.txt", "");
    // DoReplace is case-sensitive unless its last argument is 1, and a start of 3 drops the first
    // two characters from the result: "aXbXcX" becomes "b-cX". A line of ranks.txt without braces
    // is no rank and gives 0. isPlugin answers 1 for the running probe, 2 for a file in
    // scripts/Disabled and 0 for neither. sVar must run before GetConfigEntry, which reads back
    // the flag it stored.
    run("AddChat 0, \"= \" & DoReplace(\"aXbxcX\", \"x\", \"-\") & \"|\" & DoReplace(\"aXbxcX\", \"x\", \"-\", 1, -1, 1) & "
        "\"|\" & DoReplace(\"aXbXcX\", \"X\", \"-\", 3, 1)\r\n"
        "AddChat 0, \"= \" & Match(\"Tarrow12\", \"T*##\") & \"|\" & Match(\"tarrow\", \"T*\") & \"|\" & Match(\"b7\", \"[a-c]#\")\r\n"
        "AddChat 0, \"= \" & isRank(\"elder\") & \"|\" & GetRankAccess(\"PEON\") & \"|\" & GetRankAccess(\"not a rank\") & \"|\" & isRank(\"x\")\r\n"
        "AddChat 0, \"= \" & isPlugin(\"probe\") & \"|\" & isPlugin(\"old\") & \"|\" & isPlugin(\"none\")\r\n"
        "AddChat 0, \"= \" & sVar(\"Test\", \"Flag\", \"ON\", v, \"\") & \"|\" & v\r\n"
        "AddChat 0, \"= \" & GetConfigEntry(\"Test\", \"Flag\", \"\") & \"|\" & Eval(\"6 * 7\") & \"|\" & GetBotVersion\r\n"
        "WriteConfigEntry \"Main\", \"Key\", \"Value\", \"extra.ini\" : AddChat 0, \"= \" & GetConfigEntry(\"Main\", \"Key\", \"extra.ini\")");
    // Built from the version macros, so the test keeps passing when the version number changes.
    const QString version = QString("Tarrow v%1.%2.%3  (Quillon Edition)")
                                .arg(TARROW_VERSION_MAJOR)
                                .arg(TARROW_VERSION_MINOR)
                                .arg(TARROW_VERSION_PATCH);
    EXPECT_EQ(said(), (QStringList{"aXb-cX|a-b-c-|b-cX", "True|False|True", "True|10|0|False",
                                   "1|2|0", "is Enabled.|True", "True|42|" + version, "Value"}))
        << view();
}

TEST_F(Ssc, DoBeepRingsTheFrontEndsBellAndSaysWhetherItRang) {
    run("AddChat 0, \"= \" & DoBeep(440, 200)");
    EXPECT_EQ(said(), QStringList{"0"}) << view(); // no front end to ring

    int rung = 0;
    // This bell reports success each time it is rung. DoBeep must turn that into the number 1 of
    // type Long, not a Boolean, and the count of 2 below shows that DoBeep(0, 0) rings as well.
    scripts().setBeeper([&rung] { return ++rung > 0; });
    run("AddChat 0, \"= \" & DoBeep(440, 200) & \"|\" & TypeName(DoBeep(0, 0))");
    EXPECT_EQ(said(), QStringList{"1|Long"}) << view();
    EXPECT_EQ(rung, 2);

    scripts().setBeeper([] { return false; }); // output that is no terminal
    run("AddChat 0, \"= \" & DoBeep(440, 200)");
    EXPECT_EQ(said(), QStringList{"0"}) << view();
}

TEST_F(Ssc, SepTextBreaksLongTextAtSeparators) {
    // Longer than a line may be, but with no separator to break at, so it comes back whole rather
    // than cut inside.
    const QString solid(226, 'x');
    EXPECT_EQ(ScriptClass::SepText(solid, ","), solid);
    QString words;
    for (int i = 0; i < 30; ++i)
        words += "abcdefghi,";
    // Thirty groups of 10 characters make 300. The break comes right after the 21st comma, at 210,
    // and leaves 90 for the second part. The comma stays with the first part, so only the line
    // break is added.
    const QString sep = ScriptClass::SepText(words, ",");
    const QStringList parts = sep.split("\r\n");
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].size(), 210);
    EXPECT_EQ(parts[0] + parts[1], words);
}

TEST_F(Ssc, BotVarsReadsTheSettingsAndKeepsSecretsOut) {
    bot->profile().password = "hunter2";
    bot->profile().cdkey = "1234567890123";
    bot->profile().trigger = "!";
    bot->settings().GreetMsg = "Welcome %user";
    // Password and key were given values above, so the empty brackets mean withheld, not merely
    // unset. Assigning to BotVars.Trigger must fail with error 501; On Error Resume Next keeps the
    // script running so that it can report the number.
    run("AddChat 0, \"= \" & BotVars.HomeChannel & \"|\" & BotVars.Trigger & \"|\" & BotVars.Product & \"|\" & "
        "BotVars.GreetMsg & \"|\" & BotVars.AutofilterMS & \"|\" & BotVars.DoScroll & \"|\" & BotVars.NoTray\r\n"
        "AddChat 0, \"= [\" & BotVars.Password & \"][\" & BotVars.CDKey & \"]\"\r\n"
        "AddChat 0, \"= \" & Right(BotVars.HashFilePath, 6)\r\n"
        "On Error Resume Next\r\nBotVars.Trigger = \"x\"\r\nAddChat 0, \"= \" & Err.Number");
    EXPECT_EQ(said(), (QStringList{"Op Tarrow|!|RATS|Welcome %user|200|True|False", "[][]",
                                   "/star/", "501"}))
        << view();
}

TEST_F(Ssc, SetBotProfileWritesTheGivenFieldsOfTheBotsOwnProfile) {
    bot->profile().server = "127.0.0.1";
    bot->connection().Connect();
    MemoryConnection& bnet = bot.t.socket("sckBnet");
    bnet.accept();
    // Throws away what connecting has already sent, so the check at the end deals with the profile
    // packet.
    bnet.takeWritten();
    run("SetBotProfile \"\", \"Here\", \"Ops bot\"");
    // The strings follow as the two keys and then their two values in the same order, each closed
    // by a zero byte. Swapping either pair would store the text under the wrong field.
    const QByteArray body = PacketBuffer::MakeDWORD(1) + PacketBuffer::MakeDWORD(2) +
                            QByteArray(1, '\0') + "Profile\\Location" + '\0' +
                            "Profile\\Description" + '\0' + "Here" + '\0' + "Ops bot" + '\0';
    EXPECT_TRUE(bnet.written().endsWith(PacketBuffer::frameBNCS(0x27, body)))
        << bnet.written().toHex().toStdString();
}

TEST_F(Ssc, BotFriendAndDdp) {
    // An unknown friend normally comes back as a blank object, so a script can read its fields
    // without an error. With True as the second argument the answer is Nothing instead, which the
    // script has to test for.
    run("Set f = BotFriend(\"nobody\") : AddChat 0, \"= [\" & f.Username & \"]\" & TypeName(f)\r\n"
        "AddChat 0, \"= \" & (BotFriend(\"x\", True) Is Nothing) & \"|\" & DDP");
    EXPECT_EQ(said(), (QStringList{"[]SSCfriendlist", "True|False"})) << view();
}

TEST_F(Ssc, ClanMembersAndLadderRecords) {
    run("AddChat 0, \"= \" & isMember(\"gil\") & \"|\" & UBound(ClanList)");
    EXPECT_EQ(said(), (QStringList{"False|-1"})) << view(); // no clan
    bot->clan().create();
    // After a DWORD and the member count 2, a member is a name, a rank byte, a status byte and a
    // location. The lengths are passed explicitly so that the closing zero bytes become part of
    // the data; Tarrow's location is just that zero.
    QByteArray list = Packet::MakeDWORD(1) + char(2);
    list += QByteArray("Tarrow\0", 7) + char(4) + char(1) + QByteArray(1, '\0');
    list += QByteArray("Gil\0", 4) + char(2) + char(2) + QByteArray("Op Tarrow\0", 10);
    // The length in the header includes the header's own 4 bytes: 31 bytes of list give 35. It is
    // sent low byte first, and the fixed 0 as high byte holds only while the size stays below 256.
    const int size = int(list.size()) + 4;
    ASSERT_TRUE(bot->clan().parse()->ParseClanInfo(QByteArray("\xFF\x7D") + char(size) + char(0) + list));
    run("Set m = Clan(\"gil\") : Set x = Clan(\"nobody\")\r\n"
        "AddChat 0, \"= \" & isMember(\"gil\") & \"|\" & Join(ClanList, \",\") & \"|\" & m.Name & "
        "\" \" & m.Rank & \" \" & m.Status & \" \" & m.Location & \"|\" & TypeName(x) & \"[\" & x.Name & \"]\"");
    EXPECT_EQ(said(), (QStringList{"True|Tarrow,Gil|Gil 2 2 Op Tarrow|SSCclanmember[]"})) << view();

    // A ladder record a script asked for comes back as an object with its event.
    clearScripts();
    // The request goes out while the module loads, and its answer arrives later as a separate
    // event that carries the record as an object.
    script("stats.txt",
           "Sub Event_Load() : requestUserStats \"Ann\", True : End Sub\r\n"
           "Sub Event_WCUserStats(user, tft, s)\r\n"
           "AddChat 0, \"= \" & user & \"|\" & tft & \"|\" & TypeName(s) & \"|\" & s.SOLOwins & \"|\" & "
           "s.TotalPercent & \"|\" & s.ATrecs & \"|\" & s.ATpartners(0) & \"|\" & IsEmpty(s.ATwins(1))\r\n"
           "End Sub");
    // The record below starts with this same 4242, which ties it to the request. The tick must
    // therefore be set before load(), where Event_Load sends that request.
    bot.t.clock().setTick(4242);
    clearView();
    load();
    QByteArray record = Packet::MakeDWORD(4242) + "3RAW" + char(1) + "OLOS";
    for (int v : {9, 1}) record += char(v) + QByteArray(1, '\0'); // wins, losses
    record += QByteArray(2, '\0') + QByteArray(2, '\0') + Packet::MakeDWORD(0); // level, decay, XP, rank
    // Together 4 wins in 5 games, which is the TotalPercent of 80 expected below. The solo record
    // of 9 to 1 would have given 90, so the two can't be mixed up unnoticed.
    record += char(2) + QByteArray("\x03\0\x01\0\x01\0\x00\0", 8); // random 3-1, human 1-0
    // One team record with one partner, hence ATrecs 1 and "Bo" at index 0. Reading ATwins(1),
    // past that record, must give Empty and not a subscript error.
    record += char(1) + QByteArray("2SV2") + QByteArray(12, '\0') + QByteArray(8, '\0') + char(1) +
              QByteArray("Bo\0", 3);
    ASSERT_TRUE(bot->profileLookup().onUserStats(record));
    EXPECT_EQ(said(), (QStringList{"Ann|True|WCUserStats|9|80|1|Bo|True"})) << view();
}

TEST_F(Ssc, GetScriptControlDrivesTheEngineItself) {
    // AddCode adds Twice to the engine that is running this very script, and both Eval and Run can
    // call it at once. An error inside Eval reaches the caller's Err: dividing by zero gives 11.
    run("Set sc = GetScriptControl\r\n"
        "sc.AddCode \"Function Twice(x) : Twice = 2 * x : End Function\"\r\n"
        "AddChat 0, \"= \" & sc.Language & \"|\" & sc.Eval(\"Twice(21)\") & \"|\" & sc.Run(\"Twice\", 4)\r\n"
        "On Error Resume Next\r\nsc.Eval \"1 / 0\"\r\nAddChat 0, \"= \" & Err.Number");
    EXPECT_EQ(said(), (QStringList{"VBScript|42|8", "11"})) << view();
}

// Besides the table, the test guards the running time. The last pattern has 50 stars, then 40
// times "a" and a "b" that the 2000 letters of the text don't contain. A matcher that retried the
// text for each star in turn would take practically forever to answer false.
TEST(LikePattern, MatchesTheLikeOperatorsPatterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // Matching is case-sensitive and covers the whole text. "#" stands for one digit, "?" for one
    // character, and "*" also for none, so it matches the empty text. A "-" at the end of a
    // bracket list is an ordinary character, and a list that is never closed matches nothing.
    // "*a*a*a*" needs three separate letters, so "aa" fails.
    const Case cases[] = {
        {"abc", "abc", true},      {"abc", "ABC", false},     {"abc", "a*", true},
        {"abc", "*c", true},       {"abc", "a?c", true},      {"ac", "a?c", false},
        {"a1c", "a#c", true},      {"abc", "a#c", false},     {"b", "[abc]", true},
        {"d", "[abc]", false},     {"d", "[!abc]", true},     {"m", "[a-z]", true},
        {"M", "[a-z]", false},     {"-", "[a-]", true},       {"abc", "[abc", false},
        {"", "*", true},           {"", "?", false},          {"spambot7", "spam*bot#", true},
        {"spam_bot_x", "spam*bot#", false}, {"aaa", "*a*a*a*", true}, {"aa", "*a*a*a*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " Like " + c.pattern);
        EXPECT_EQ(LikePattern::matches(c.text, c.pattern), c.match);
    }
    // No blow-up on a hostile pattern.
    EXPECT_FALSE(LikePattern::matches(QString(2000, 'a'), QString(50, '*') + QString(40, 'a') + "b"));
}

TEST(VirtualKeys, MapsTheWindowsKeyCodesScriptsTest) {
    struct Case {
        int qt;
        int vk;
    };
    // Qt names the character typed, Windows the key pressed, so several Qt keys may share one
    // code: Semicolon and Colon both give 186, and Exclam gives the code of the "1" key, 49. A key
    // without a mapping gives 0.
    const Case cases[] = {
        {Qt::Key_F1, 112},      {Qt::Key_F12, 123},       {Qt::Key_A, 65},
        {Qt::Key_Z, 90},        {Qt::Key_0, 48},          {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Escape, 27},     {Qt::Key_Left, 37},
        {Qt::Key_Delete, 46},   {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
        {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},   {Qt::Key_Exclam, '1'},
        {Qt::Key_BracketRight, 221}, {Qt::Key_MediaPlay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt);
        EXPECT_EQ(VirtualKeys::fromQtKey(c.qt), c.vk);
    }
}

} // namespace
