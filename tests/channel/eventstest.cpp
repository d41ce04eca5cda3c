/*
 * Checks how the bot handles chat events: what it shows, which steps it runs in which order, and
 * what it changes in the member list, the channel state and the queue. Most tests feed a wire
 * event to the recording bot and then compare the chat lines, the shared log and the queued
 * messages. Table-driven tests clear the output before each case but keep the same bot, so members
 * and settings persist within a test. The last tests leave the events aside and examine the port
 * through which the user lists see the channel, as well as the ban checks over all members.
 */
#include "chateventsupport.h"

#include "core/sendbox.h"
#include "net/tcpconnection.h"

#include <gtest/gtest.h>

namespace {

// Short colour names keep the expected lines below readable as pairs of text and colour.
constexpr Rgb W = Color::White, S = Color::Silver, Y = Color::Yellow, C = Color::Cyan,
              M = Color::Magenta, R = Color::Red, G = Color::Green, O = Color::Orange;

using Events::Emote;
using Events::FlagsUpdate;
using Events::Info;
using Events::Join;
using Events::Leave;
using Events::ShowUser;
using Events::Talk;
using Events::WhisperFrom;
using Events::WhisperSent;

struct ChatEvents : ::testing::Test {
    ChatEventBot b;
    Bot& bot() { return b.bot(); }
};

// What each event shows, in which pieces and colours, and which script event it raises.
TEST_F(ChatEvents, EachEventShowsItsLineAndRaisesItsScriptEvent) {
    struct Case {
        const char* what;
        std::uint32_t id;
        std::uint32_t flags;
        QByteArray name;
        QByteArray text;
        std::vector<Line> shown;
        QString script;
    };
    // Flags choose the look of talk: 0x02 alone joins "<Bob>" into one white piece, while 3, which
    // contains the same bit, gets the ordinary pieces. Emotes are trimmed before they are shown
    // and before they reach the script. A flag update's script entry ends in "|" because its last
    // argument, the statstring, is empty.
    const Case cases[] = {
        {"talk",
         Talk,
         0,
         "Bob",
         "hello",
         {{{"<", S}, {"Bob", Y}, {">", S}, {"hello", W}}},
         "script Event_Usertalk|Bob|0|hello|7"},
        {"operator talk",
         Talk,
         2,
         "Bob",
         "hello",
         {{{"<Bob>", W}, {"hello", W}}},
         "script Event_Usertalk|Bob|2|hello|7"},
        {"operator and representative talk",
         Talk,
         3,
         "Bob",
         "hi",
         {{{"<", S}, {"Bob", Y}, {">", S}, {"hi", W}}},
         "script Event_Usertalk|Bob|3|hi|7"},
        {"emote",
         Emote,
         0,
         "Bob",
         "  waves  ",
         {{{"<Bob waves>", Y}}},
         "script Event_UserEmote|Bob|0|waves"},
        {"operator emote",
         Emote,
         2,
         "Bob",
         "waves",
         {{{"<Bob waves>", W}}},
         "script Event_UserEmote|Bob|2|waves"},
        {"whisper",
         WhisperFrom,
         0,
         "Bob",
         "psst",
         {{{"<From Bob>", Y}, {"psst", S}}},
         "script Event_WhisperFromUser|Bob|0|psst"},
        {"whisper sent",
         WhisperSent,
         0,
         "Bob",
         "psst",
         {{{"<To Bob>", G}, {"psst", S}}},
         "script Event_WhisperToUser|Bob|0|psst"},
        {"channel",
         Events::ChannelJoined,
         0,
         "",
         "Op Tarrow",
         {{{"Joined Channel: ", C}, {"Op Tarrow", M}}},
         "script Event_ChannelJoin|Op Tarrow"},
        {"leave",
         Leave,
         0,
         "Bob",
         "",
         {{{">> ", R}, {"Bob", S}, {" has left the channel. ", R}}},
         "script Event_UserLeaves|Bob|0"},
        {"join",
         Join,
         0x12,
         "Bob",
         "RATS 0 0 0 0 0 0 0 0 RATS",
         {{{">> ", R}, {"Bob", S}, {" (7ms)", S}, {" has joined the channel. ", R}}},
         ""},
        {"operator flag",
         FlagsUpdate,
         2,
         "Bob",
         "",
         {{{">>", C}, {"Bob", Y}, {" has acquired ops.", C}}},
         "script Event_FlagUpdate|Bob|2|7|"},
        {"other flag", FlagsUpdate, 0x10, "Bob", "", {}, "script Event_FlagUpdate|Bob|16|7|"},
        {"show user", ShowUser, 0, "Bob", "PXES 0 0", {}, ""},
        {"information",
         Info,
         0,
         "",
         "No one hears you.",
         {{{"No one hears you.", C}}},
         "script Event_ServerInfo|No one hears you."},
        {"error",
         Events::Error,
         0,
         "",
         "Welcome!",
         {{{"Welcome!", O}}},
         "script Event_ServerError|Welcome!"},
        {"broadcast", Events::Broadcast, 0, "Bob", "all hear this", {}, ""},
        {"channel full", Events::ChannelFull, 0, "", "Op Full", {}, ""},
        {"channel missing", Events::ChannelMissing, 0, "", "Op None", {}, ""},
        {"channel restricted", Events::ChannelRestricted, 0, "", "Op Closed", {}, ""},
        {"unknown", 0x42, 0, "Bob", "x", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.clearOutput();
        // Every case uses a ping of 7, which turns up as "(7ms)" in the join line and as an
        // argument of the talk and flag scripts.
        b.event(c.id, c.flags, c.name, c.text, 7);
        std::vector<Line> shown = b.lines();
        if (c.id == Join) {
            // The display text after the fixed words is the statstring description's.
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_EQ(shown[0].size(), 4u);
            EXPECT_TRUE(shown[0][3].text.endsWith("[UDP Plug]")) << shown[0][3].text.toStdString();
            // Once its ending has been checked, the text is cut back to the fixed words, so the
            // comparison below serves joins as well.
            shown[0][3].text = shown[0][3].text.left(QString(" has joined the channel. ").size());
        }
        EXPECT_EQ(shown, c.shown);
        const QStringList scripts = b.log.filter(QRegularExpression("^script "));
        if (!c.script.isEmpty()) {
            EXPECT_EQ(scripts, QStringList{c.script});
        } else if (c.id != ShowUser && c.id != Join) {
            // An empty script field forbids a script event, except for ShowUser and Join, where it
            // leaves the matter open. ShowUser does raise one, as the member listing test further
            // down counts.
            EXPECT_TRUE(scripts.isEmpty()) << scripts.join('\n').toStdString();
        }
    }
}

// The steps of each handler run in their fixed order, and a stop leaves out the rest.
TEST_F(ChatEvents, HandlerStepsRunInOrder) {
    // With a forwarding target set, a whisper is passed on as "/w Owner Bob: hi". The other events
    // must leave the queue empty.
    bot().settings().ForwardWhisper = "Owner";
    struct Case {
        const char* what;
        std::uint32_t id;
        QByteArray text;
        QStringList order;
    };
    // The emote's repeat check receives the untrimmed " hi ", hence the two spaces after the name,
    // while its script event gets "hi".
    const Case cases[] = {
        {"talk",
         Talk,
         "hi",
         {"CheckFastTalk Bob", "CheckRepeat Bob hi", "CheckSpam Bob", "shown", "CheckQuietTime Bob",
          "CheckYell Bob", "lastSeen Bob", "script Event_Usertalk|Bob|0|hi|0"}},
        {"emote",
         Emote,
         " hi ",
         {"CheckFastTalk Bob", "CheckRepeat Bob  hi ", "CheckSpam Bob", "shown",
          "CheckQuietTime Bob", "CheckYell Bob", "lastSeen Bob",
          "script Event_UserEmote|Bob|0|hi"}},
        {"whisper",
         WhisperFrom,
         "hi",
         {"CheckPasswordWhisper Bob hi", "shown", "lastSeen Bob",
          "script Event_WhisperFromUser|Bob|0|hi"}},
        {"leave",
         Leave,
         "",
         {"CheckFastLeave Bob", "ForgetPending Bob", "shown", "lastSeen Bob",
          "script Event_UserLeaves|Bob|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.clearOutput();
        b.event(c.id, 0, "Bob", c.text);
        // The whole log is compared, so a swapped, missing or additional step fails the case.
        EXPECT_EQ(b.log, c.order);
        EXPECT_EQ(b.queue.lines(),
                  c.id == WhisperFrom ? QStringList{"/w Owner Bob: hi"} : QStringList{});
    }

    // Quiet time acting ends the talk before the commands and the script event.
    b.clearOutput();
    b.quietActs = true;
    b.event(Talk, 0, "Bob", "LOUD");
    // With this as the last entry, neither the yell check nor the last-seen update nor the script
    // event has run.
    EXPECT_EQ(b.log.last(), "CheckQuietTime Bob");

    // The spam drop silences talk, emotes and whispers after the password check.
    b.clearOutput();
    // The quiet-time answer is still true from above, but it plays no part here because the drop
    // comes earlier than that check.
    b.protections.spamDrop = true;
    b.event(Talk, 0, "Bob", "spam");
    b.event(Emote, 0, "Bob", "spam");
    b.event(WhisperFrom, 0, "Bob", "spam");
    // Three events leave a single entry: the whisper's password check precedes the drop, whereas
    // talk and emote stop before their first check.
    EXPECT_EQ(b.log, QStringList{"CheckPasswordWhisper Bob spam"});
    EXPECT_TRUE(b.lines().empty());

    // A safelisted speaker escapes the repeat and spam checks of talk, not of emotes.
    b.clearOutput();
    b.protections.spamDrop = false;
    bot().safelist().AddToSafelist("bob");
    b.event(Talk, 0, "Bob", "x");
    b.event(Emote, 0, "Bob", "x");
    // Both entries come from the emote. Had the talk been checked too, there would be four.
    EXPECT_EQ(b.log.filter(QRegularExpression("^Check(Repeat|Spam)")),
              (QStringList{"CheckRepeat Bob x", "CheckSpam Bob"}));
}

// FloodMode, or a guest while guests are ignored: shown and dispatched, not recorded.
TEST_F(ChatEvents, FloodModeAndIgnoredGuestsAreShownButNotRecorded) {
    bot().settings().ForwardWhisper = "Owner";
    // The user entry with access 20 is what separates Member from Guest in the cases below.
    bot().users().SetUser("Member", 20, "", "");
    struct Case {
        const char* what;
        int floodMode;
        bool ignoreGuests;
        QByteArray name;
        bool recorded;
    };
    // Ignoring guests affects only the user without an entry, whereas flood mode suppresses
    // recording even for a member.
    const Case cases[] = {
        {"member, no flood mode", 0, true, "Member", true},
        {"guest, guests ignored", 0, true, "Guest", false},
        {"guest, guests welcome", 0, false, "Guest", true},
        {"member in flood mode", 1, false, "Member", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.clearOutput();
        bot().channel().FloodMode = c.floodMode;
        bot().settings().IgnoreGuests = c.ignoreGuests;
        // Four events give four lines in every case. When recorded, they also give four last-seen
        // updates and four script events, but only one queued message, since only the whisper is
        // forwarded.
        for (std::uint32_t id : {Talk, Emote, WhisperFrom, Leave})
            b.event(id, 0, c.name, "words");
        EXPECT_EQ(b.lines().size(), 4u);
        EXPECT_EQ(b.log.filter("lastSeen").size(), c.recorded ? 4 : 0);
        EXPECT_EQ(b.log.filter("script").size(), c.recorded ? 4 : 0);
        EXPECT_EQ(b.queue.lines().size(), c.recorded ? 1 : 0); // the forwarded whisper
    }
}

// A user who joins and at once talks or leaves is filtered for FloodFilterDelay ms.
TEST_F(ChatEvents, JoinFilterHidesTalkAndLeaveRightAfterAJoin) {
    struct Case {
        const char* what;
        std::int32_t delay;
        const char* lastJoin;
        std::int64_t after;
        bool shown;
    };
    // The delay is exclusive at its end: 199 ms after the join is still filtered, 200 ms is not.
    // Names are compared without regard to case, and only the user who joined last is affected.
    const Case cases[] = {
        {"talk at once", 200, "bob", 0, false},
        {"talk just inside", 200, "BOB", 199, false},
        {"talk at the end of the delay", 200, "bob", 200, true},
        {"filter off", 0, "bob", 0, true},
        {"another user joined last", 200, "carl", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t id : {Talk, Emote, Leave}) {
            b.clearOutput();
            bot().settings().FloodFilterDelay = c.delay;
            b.protections.lastJoinName = c.lastJoin;
            // The join tick is taken before the clock advances, so the handler measures exactly
            // the case's time since the join.
            b.protections.lastJoinTick = b.t.clock().tickCount();
            b.t.clock().advance(c.after);
            b.event(id, 0, "Bob", "hello");
            EXPECT_EQ(b.lines().size(), c.shown ? 1u : 0u) << id;
            EXPECT_EQ(b.log.filter("script").size(), c.shown ? 1 : 0) << id;
        }
    }
    // The tick count wraps: the filter still measures the time since the join.
    b.clearOutput();
    bot().settings().FloodFilterDelay = 200;
    // The start is 16 below the 32-bit limit, so 50 ms later the tick count reads 34. Unsigned
    // subtraction still gives 50, which is inside the delay. Comparing the ticks as plain numbers
    // would place the join far in the future.
    b.t.clock().setTick(0xFFFFFFF0u);
    b.protections.lastJoinName = "bob";
    b.protections.lastJoinTick = b.t.clock().tickCount();
    b.t.clock().advance(50);
    b.event(Talk, 0, "Bob", "hello");
    EXPECT_TRUE(b.lines().empty());
}

// The setting affects only the display. Listing, the fast-leave check and the script event go on
// without it.
TEST_F(ChatEvents, JoinLeaveMessagesOffStillListAndCheck) {
    bot().settings().JoinLeaveMsg = false;
    b.event(Join, 0, "Bob", "RATS 0 0", 30);
    EXPECT_EQ(bot().channelList().Count(), 1);
    // The product is sent with its letters reversed, so "RATS" is stored as "STAR".
    EXPECT_EQ(bot().channelList().FindMember("bob").Product, "STAR");
    b.event(Leave, 0, "Bob");
    EXPECT_EQ(bot().channelList().Count(), 0);
    EXPECT_TRUE(b.lines().empty());
    EXPECT_TRUE(b.log.contains("CheckFastLeave Bob"));
    EXPECT_TRUE(b.log.contains("script Event_UserLeaves|Bob|0"));
}

TEST_F(ChatEvents, JoinsGoToTheJoinHandlingWhenItIsThere) {
    b.protections.joins = true;
    b.event(Join, 0x10, "Char*Acct", "PX2D stats", 42);
    // The handling gets both the account part and the full name as received. The full log
    // comparison shows that nothing else ran, not even a script event.
    EXPECT_EQ(b.log, (QStringList{"joinPreChecks Acct Char*Acct",
                                  "OnUserJoin Acct Char*Acct 16 PX2D stats 42"}));
    EXPECT_EQ(bot().channelList().Count(), 0); // listing is the join handling's job then
    EXPECT_TRUE(b.lines().empty());
}

TEST_F(ChatEvents, MassLoadDropSilencesLeaves) {
    // Bob has to be listed first, otherwise the empty list after his leave would prove nothing.
    b.event(Join, 0, "Bob", "RATS");
    b.clearOutput();
    b.protections.massLoadDrop = true;
    b.event(Leave, 0, "Bob");
    EXPECT_EQ(bot().channelList().Count(), 0);
    // The two protection calls come before the drop. The missing "shown", last-seen and script
    // entries are the silenced part, yet Bob is still removed.
    EXPECT_EQ(b.log, (QStringList{"CheckFastLeave Bob", "ForgetPending Bob"}));
}

TEST_F(ChatEvents, WhispersRememberTheWhispererForReplies) {
    bot().profile().trigger = ".";
    b.event(WhisperFrom, 0, "Bob", ".ver");
    EXPECT_EQ(bot().lastWhisperer(), "Bob");
    EXPECT_EQ(bot().events().lastWhisperedCommand(), ".ver");
    SendBox box(bot());
    // The reply shortcut is expanded while typing, using whoever whispered last at that moment.
    // The same box therefore gives Carl after the next whisper.
    EXPECT_EQ(box.textChanged("/r "), QString("/w Bob "));

    b.event(WhisperFrom, 0, "Carl", "just chatting");
    EXPECT_EQ(bot().lastWhisperer(), "Carl");
    // A whisper that is no command clears the remembered one instead of leaving ".ver" in place.
    EXPECT_EQ(bot().events().lastWhisperedCommand(), "");
    EXPECT_EQ(box.textChanged("/r "), QString("/w Carl "));
}

// Whispered commands are answered by whisper; the bot's own whispers are not commands,
// talk is answered in the channel.
TEST_F(ChatEvents, SpeechReachesTheCommandDispatcher) {
    bot().profile().trigger = ".";
    // Access comes from this entry. Guest has none, so the same command from Guest goes
    // unanswered.
    bot().users().SetUser("Boss", 100, "", "");
    const QString reply = "Tarrow v" + Lifecycle::versionText() + " (Quillon Edition)";
    struct Case {
        const char* what;
        std::uint32_t id;
        QByteArray name;
        QStringList queued;
    };
    const Case cases[] = {
        {"whisper", WhisperFrom, "Boss", {"/w Boss " + reply}},
        {"talk", Talk, "Boss", {reply}},
        {"emote", Emote, "Boss", {reply}},
        {"the bot's own whisper", WhisperFrom, "MyBot", {}},
        {"no access", Talk, "Guest", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.clearOutput();
        b.event(c.id, 0, c.name, ".ver");
        EXPECT_EQ(b.queue.lines(), c.queued);
    }
}

// This question needs neither a trigger nor a user entry, as none is set up here.
TEST_F(ChatEvents, DevelopersMayAskTheVersion) {
    const QString suffix = " Tarrow v" + Lifecycle::versionText() + " (Quillon Edition)";
    struct Case {
        QByteArray name;
        QByteArray text;
        bool answered;
    };
    // The text must match in full apart from case: without the final dot, or with a space after
    // it, there is no answer. For the name, a gateway is ignored and an extra letter in front
    // still passes, while one at the end does not.
    const Case cases[] = {
        {"quillon", "mmm.", true},         {"TarrowDev", "MMM.", true},
        {"Quillon@Azeroth", "mmm.", true}, {"xquillon@Azeroth", "mmm.", true},
        {"quillonx", "mmm.", false},       {"quillon", "mmm", false},
        {"quillon", "mmm. ", false},       {"Bob", "mmm.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.text.toStdString());
        b.clearOutput();
        b.event(Talk, 0, c.name, c.text);
        if (c.answered) {
            // Asserted and not just expected, because first() on an empty list is invalid and the
            // test has to stop before it.
            ASSERT_FALSE(b.queue.queued.isEmpty());
            EXPECT_EQ(b.queue.queued.first(),
                      (FakeQueue::Entry{"/w " + QString::fromLatin1(c.name) + suffix, 4}));
        } else {
            EXPECT_TRUE(b.queue.queued.isEmpty());
        }
    }
}

// HasOps: set by the bot's own show or flag update with an operator flag, cleared by
// every channel event.
TEST_F(ChatEvents, OperatorStatusFollowsTheBotsFlags) {
    struct Case {
        std::uint32_t flags;
        bool ops;
    };
    // Any of the bits 0x01, 0x02 and 0x08 grants operator status, alone or combined as in 0x0A.
    // The bits 0x04, 0x10 and 0x20 do not.
    const Case cases[] = {{0x02, true},  {0x08, true},  {0x01, true},  {0x0A, true},
                          {0x00, false}, {0x04, false}, {0x10, false}, {0x20, false}};
    for (std::uint32_t id : {ShowUser, FlagsUpdate}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("event %1 flags %2").arg(id).arg(c.flags).toStdString());
            // The channel event resets the status before each case, so a true left by the previous
            // case cannot make this one pass.
            b.event(Events::ChannelJoined, 0, "", "Op Tarrow");
            EXPECT_FALSE(bot().channel().HasOps);
            b.event(id, c.flags, "Bob", "RATS 0");
            EXPECT_FALSE(bot().channel().HasOps); // someone else's flags
            // Differs in case from the bot's name "MyBot" and must still be recognised as the bot.
            b.event(id, c.flags, "mybot", "RATS 0");
            EXPECT_EQ(bot().channel().HasOps, c.ops);
        }
    }
    b.event(Events::ChannelJoined, 0, "", "Elsewhere");
    EXPECT_FALSE(bot().channel().HasOps);
    EXPECT_EQ(bot().channel().channelName, "Elsewhere");
    EXPECT_EQ(bot().windowText().caption(), "Elsewhere");
}

TEST_F(ChatEvents, ShowUserListsMembersWithTheirProducts) {
    b.event(Events::ChannelJoined, 0, "", "Op Tarrow");
    // Drops the line and the script event of the channel join, so the counts below cover only the
    // three users.
    b.clearOutput();
    b.event(ShowUser, 0, "Alice", "RATS 0 0 0 0 0 0 0 0 RATS", 10);
    b.event(ShowUser, 0x02, "Oper", "PXES 0 0 0 0 0 0 0 0 PXES", 20);
    b.event(ShowUser, 0, "Char*Acct", "VD2D", 30);
    ChannelList& list = bot().channelList();
    // Names are returned in the order of arrival, whereas the model's first row is Oper because of
    // the operator flag. "Char*Acct" is listed under its account part.
    EXPECT_EQ(list.GetChannelList(true), (QStringList{"Alice", "Oper", "Acct"}));
    EXPECT_EQ(list.FindMember("alice").Product, "STAR");
    EXPECT_EQ(list.FindMember("oper").Product, "SEXP");
    EXPECT_EQ(list.FindMember("acct").Product, "D2DV");
    EXPECT_EQ(list.FindMember("acct").Ping, 30);
    EXPECT_EQ(list.model().row(0).name, "Oper");
    EXPECT_TRUE(b.lines().empty());
    EXPECT_EQ(b.log.filter("script").size(), 3);

    // The channel tab's caption counts the members.
    bot().windowText().tabSelected(WindowText::ChannelTab);
    EXPECT_EQ(bot().windowText().caption(), "Op Tarrow  [3]");
    // The disconnect command empties the list.
    bot().connection().disconnectCommand();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.model().rowCount(), 0);
}

TEST_F(ChatEvents, SquelchedUsersAreIpBannedWhenAsked) {
    for (bool ipBan : {false, true}) {
        SCOPED_TRACE(ipBan);
        b.clearOutput();
        bot().settings().IPBan = ipBan;
        b.event(ShowUser, 0x20, "Bob", "RATS");
        b.event(FlagsUpdate, 0x20, "Bob", "");
        b.event(ShowUser, 0x00, "Carl", "RATS");
        // Two identical entries are expected when banning is on, one from the show event and one
        // from the flag update. Carl has no 0x20 flag and causes none. In the second pass Bob is
        // already listed, which does not stop the request.
        EXPECT_EQ(b.log.filter("ProtectBan"),
                  ipBan ? QStringList(2, "ProtectBan Bob IP Ban queue") : QStringList{});
    }
}

TEST_F(ChatEvents, FlagUpdateChangesTheMember) {
    b.event(ShowUser, 0, "Bob", "RATS 1 2", 50);
    // An update finds its member without regard to case. Its empty statstring leaves the stored
    // one alone, as the ping of 0 does with the ping.
    b.event(FlagsUpdate, 0x02, "BOB", "", 0);
    ChannelMember m = bot().channelList().FindMember("bob");
    EXPECT_EQ(m.Flags, 0x02u);
    EXPECT_EQ(m.Ping, 50); // a ping of 0 leaves it
    EXPECT_EQ(m.RawStatString, "RATS 1 2");
    // The icon follows the new flags at once: 1 is the operator icon that the icon table gives for
    // 0x02.
    EXPECT_EQ(bot().channelList().model().row(0).icon, 1);

    // Non-empty values replace the old ones: the ping becomes 70 and the statstring "PXES 3 4".
    b.event(FlagsUpdate, 0x00, "Bob", "PXES 3 4", 70);
    m = bot().channelList().FindMember("bob");
    EXPECT_EQ(m.Flags, 0u);
    EXPECT_EQ(m.Ping, 70);
    EXPECT_EQ(m.RawStatString, "PXES 3 4");
    EXPECT_EQ(m.Product, "STAR"); // a flag update does not change the product
    EXPECT_EQ(bot().channelList().Count(), 1);

    // Updates for someone not listed add nobody.
    b.event(FlagsUpdate, 0x02, "Ghost", "RATS", 5);
    EXPECT_EQ(bot().channelList().Count(), 1);
}

TEST_F(ChatEvents, DesignatedHeirAndRejoinForOps) {
    // Stays true for the whole test, so a case without a rejoin shows that the handler itself
    // found no reason for one.
    b.rejoinForOps = true;
    bot().events().setDesignatedHeir("Carl");
    EXPECT_EQ(bot().events().designatedHeir(), "Carl");

    // An operator leaving while an heir is set: rejoin so the heir takes over.
    b.event(Leave, 0x02, "Oper");
    EXPECT_EQ(b.queue.queued, (QList<FakeQueue::Entry>{{"/rejoin", 2}}));

    // The heir acquiring ops clears the heir; nothing left to rejoin for.
    b.clearOutput();
    // The heir was set as "Carl" and is recognised as "carl", so the comparison ignores case.
    b.event(FlagsUpdate, 0x02, "carl", "");
    EXPECT_EQ(bot().events().designatedHeir(), "");
    EXPECT_TRUE(b.queue.queued.isEmpty());

    // The bot's own updates ask for a new heir and hand the flags to the scripts.
    b.clearOutput();
    b.event(FlagsUpdate, 0x10, "MyBot", "");
    // The trailing space after "DesignateHeir" is an empty name: with no heir set, the hook is
    // asked to find one. This happens before the flags are handed on.
    EXPECT_EQ(b.log.mid(0, 2), (QStringList{"DesignateHeir ", "BotFlags 16"}));

    // The heir leaving: cleared, and a new one is asked for.
    bot().events().setDesignatedHeir("Dan");
    b.clearOutput();
    b.event(Leave, 0, "Dan");
    EXPECT_EQ(bot().events().designatedHeir(), "");
    EXPECT_TRUE(b.log.contains("DesignateHeir "));

    // Shown in the channel, the bot designates and, when asked to, rejoins.
    b.clearOutput();
    // Both hooks now answer true, and the bot's own show event leads to the same queued rejoin as
    // the leaving operator did.
    b.designates = true;
    b.event(ShowUser, 0x02, "MyBot", "RATS");
    EXPECT_EQ(b.queue.queued, (QList<FakeQueue::Entry>{{"/rejoin", 2}}));

    // A channel change forgets the heir.
    bot().events().setDesignatedHeir("Eve");
    // The heir belongs to the channel just left, so it must not survive into the next one.
    b.event(Events::ChannelJoined, 0, "", "Op Tarrow");
    EXPECT_EQ(bot().events().designatedHeir(), "");
}

TEST_F(ChatEvents, ServerErrorEndsAWaitingSweepAChannelEventDoesNot) {
    b.protections.sweepWaiting = true;
    b.event(Events::ChannelJoined, 0, "", "Op Elsewhere");
    // Entering a channel must leave the sweep waiting, because only a server error tells that the
    // requested channel could not be viewed.
    EXPECT_TRUE(b.protections.sweepWaiting);
    b.clearOutput();
    b.event(Events::Error, 0, "", "That channel does not exist.");
    EXPECT_FALSE(b.protections.sweepWaiting);
    const std::vector<Line> expected = {
        {{"[Bot] The channel that you attempted to ban was unavailible for viewing therefore "
          "your request was unable to be completed.",
          O}},
        {{"That channel does not exist.", O}}};
    // The bot's notice about the failed sweep comes before the server's own text.
    EXPECT_EQ(b.lines(), expected);
    EXPECT_EQ(b.log.first(), "endChannelSweep");

    b.clearOutput();
    // The first error ended the sweep, so the second shows its text without the notice.
    b.event(Events::Error, 0, "", "Again.");
    EXPECT_EQ(b.lines(), (std::vector<Line>{{{"Again.", O}}}));
}

// The information handler's three steps each run, whatever the others do.
TEST_F(ChatEvents, ServerInfoFeedsBanNoticesAndSurvivesAFailingStep) {
    b.event(Info, 0, "", "Bob was banned by MyBot.");
    EXPECT_TRUE(b.channel.isBanned("bob"));

    // Stands in for a banned list that fails, so the first step of the information handler throws
    // in the middle of the event.
    struct ThrowingChannel : FakeChannel {
        void addBanned(const QString&) override { throw std::runtime_error("broken list"); }
    } broken;
    bot().setChannelPort(&broken);
    b.clearOutput();
    b.event(Info, 0, "", "Carl was banned by MyBot.");
    // The line is shown and the script event raised although recording the ban threw. The
    // exception must not leave the handler either, or the test would fail here.
    EXPECT_EQ(b.lines(), (std::vector<Line>{{{"Carl was banned by MyBot.", C}}}));
    EXPECT_EQ(b.log.filter("script"),
              QStringList{"script Event_ServerInfo|Carl was banned by MyBot."});
    // The replacement is a local object that is destroyed before the bot, so the original port has
    // to be put back first.
    bot().setChannelPort(&b.channel);
}

// Names and text are UTF-8 when they are valid UTF-8, else one character per byte.
TEST_F(ChatEvents, ReceivedTextIsDecodedAsUtf8OrLatin1) {
    struct Case {
        QByteArray name;
        QByteArray text;
        QString shownName;
        QString shownText;
    };
    // The first two rows give the same name from two encodings: C3 BC is a UTF-8 "ü", while a lone
    // FC is invalid there and is read as Latin-1. A sequence cut off at the end, as in "Bad"
    // followed by C3, also falls back to one character per byte.
    const Case cases[] = {
        {"J\xC3\xBCrgen", "gr\xC3\xBC\xC3\x9F dich \xE2\x9C\x93", QString::fromUtf8("Jürgen"),
         QString::fromUtf8("grüß dich ✓")},
        {"J\xFCrgen", "gr\xFC\xDF dich", QString::fromUtf8("Jürgen"),
         QString::fromUtf8("grüß dich")},
        {"Bad\xC3", "half \xE2\x9C", QString("Bad") + QChar(0xC3),
         QString("half ") + QChar(0xE2) + QChar(0x9C)},
        {"plain", "ascii only", "plain", "ascii only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownName.toStdString());
        b.clearOutput();
        b.event(Talk, 0, c.name, c.text);
        EXPECT_EQ(b.lines(),
                  (std::vector<Line>{{{"<", S}, {c.shownName, Y}, {">", S}, {c.shownText, W}}}));
        b.event(ShowUser, 0, c.name, "RATS");
        // Looking the member up by the decoded name shows that the list stores the same text as
        // the chat view displays.
        EXPECT_EQ(bot().channelList().FindMember(c.shownName).Username, c.shownName);
    }
}

// A Diablo II character name: the account part is the user.
TEST_F(ChatEvents, CharacterNamesWorkOnTheAccount) {
    b.event(WhisperFrom, 0, "Sorc*Account", "hi");
    EXPECT_EQ(bot().lastWhisperer(), "Account");
    EXPECT_EQ(b.lines()[0][0].text, "<From Account>");
    // An empty character part is allowed: everything after the "*" is the account, here "Lone".
    b.event(ShowUser, 0, "*Lone", "VD2D");
    EXPECT_EQ(bot().channelList().FindMember("lone").Username, "Lone");
}

// The first channel after a logon: caption, connection time, flood clock.
TEST_F(ChatEvents, FirstChannelAfterLogon) {
    setUpLocalHashingProfile(b.t);
    bot().profile().product = "PX3W";
    bot().profile().server = "uswest.battle.net";
    bot().profile().usebnls = true;
    bot().connection().Connect(); // copies the profile's values, notes the start time
    // Nothing else moves the test clock, so 12345 ms must appear as "12.345 seconds" in the
    // connection line.
    b.t.clock().advance(12345);
    bot().events().OnEnteredChat();
    // Marks the next channel event as the first after a logon. That event clears the mark again,
    // which is why later channels skip the title and the connection time.
    bot().connection().setLoggedOn(true);
    // Starts the flood clock at 0, so finding the current tick count there afterwards shows that
    // the event set it.
    bot().queue().flood().resetClock(0);
    b.clearOutput();

    b.event(Events::ChannelJoined, 0, "", "Op Tarrow");
    // For PX3W the title names the gateway worked out from the server, "Lordaeron" for uswest.
    EXPECT_EQ(bot().windowText().title(), "Tarrow (Connected) - [PX3W]MyBot@ Lordaeron");
    const std::vector<Line> expected = {{{"Joined Channel: ", C}, {"Op Tarrow", M}},
                                        {{"Total connection time: 12.345 seconds.", S}}};
    EXPECT_EQ(b.lines(), expected);
    EXPECT_EQ(bot().queue().flood().clock(), b.t.clock().tickCount());
    EXPECT_FALSE(bot().connection().loggedOn());

    // Later channels change none of that.
    bot().windowText().setTitle("other");
    b.clearOutput();
    b.event(Events::ChannelJoined, 0, "", "Op Two");
    EXPECT_EQ(bot().windowText().title(), "other");
    EXPECT_EQ(b.lines().size(), 1u);

    // Products other than Warcraft III show the realm.
    bot().profile().product = "RATS";
    // Connecting takes over the changed product. Entering chat and setting the logged-on mark are
    // repeated because the first channel event used the mark up.
    bot().connection().Connect();
    bot().events().OnEnteredChat();
    bot().connection().setLoggedOn(true);
    b.event(Events::ChannelJoined, 0, "", "Op Tarrow");
    EXPECT_EQ(bot().windowText().title(), "Tarrow (Connected) - [RATS]MyBot@ uswest");

    // A disconnect takes the title back.
    bot().connection().disconnectCommand();
    EXPECT_EQ(bot().windowText().title(), "Tarrow - (Disconnected)");
    EXPECT_EQ(bot().windowText().caption(), "Tarrow");
}

TEST_F(ChatEvents, EnteredChatWorksOutRealmAndGateway) {
    struct Case {
        const char* server;
        const char* realm;
        const char* gateway;
    };
    // Host names match without regard to case and with a port attached, but not with a letter in
    // front or missing at the end. Numeric addresses map to the same four realms. Unmatched rows
    // follow matched ones on the same bot, so they also show that an earlier realm and gateway are
    // cleared.
    const Case cases[] = {
        {"useast.battle.net", "useast", "Azeroth"},
        {"USWest.Battle.net", "uswest", "Lordaeron"},
        {"europe.battle.net:6112", "europe", "Northrend"},
        {"asia.battle.net", "asia", "Kalimdor"},
        {"63.240.202.139", "useast", "Azeroth"},
        {"63.241.83.107", "uswest", "Lordaeron"},
        {"213.248.106.65", "europe", "Northrend"},
        {"211.233.0.49", "asia", "Kalimdor"},
        {"europe.battle.ne", "", ""},
        {"xuseast.battle.net", "", ""},
        {"63.240.20.1", "", ""},
        {"127.0.0.1", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        bot().profile().server = c.server;
        bot().events().OnEnteredChat();
        EXPECT_EQ(bot().events().realm(), c.realm);
        EXPECT_EQ(bot().events().gateway(), c.gateway);
    }
}

TEST_F(ChatEvents, EnteredChatGoesOnlineAndAsksForFriends) {
    setUpLocalHashingProfile(b.t);
    bot().profile().server = "useast.battle.net";
    bool clanMade = false, viewsCleared = false;
    bot().events().hooks().CreateClan = [&] { clanMade = true; };
    bot().events().hooks().ClearSocialViews = [&] { viewsCleared = true; };
    bot().connection().Connect();
    MemoryConnection& bnet = b.t.socket("sckBnet");
    bnet.accept();
    // Throws away what was sent on connecting, so the later check sees only the reaction to
    // entering chat.
    bnet.takeWritten();
    // A member listed before entering chat, so that the empty list afterwards shows it was
    // cleared.
    b.event(ShowUser, 0, "Leftover", "RATS");
    b.queue.budget = 25;

    // The length is given because the text contains zero bytes and would otherwise end at the
    // first one. The strings take 8, 7 and 6 bytes with their terminators, 21 in total.
    const QByteArray enterChat = bnetMessage(0x0A, QByteArray("MyBot#2\0RATS 0\0MyBot\0", 21));
    bot().dispatcher().dispatch(enterChat, int(enterChat.size()));
    EXPECT_TRUE(bot().connection().online());
    // The server's first string becomes the bot's name, including the "#2" it added.
    EXPECT_EQ(bot().botName(), "MyBot#2");
    EXPECT_EQ(b.queue.budget, 325);
    // A message of just the four-byte header: FF, the id 0x65 and the length 4 in little-endian
    // order.
    EXPECT_EQ(bnet.takeWritten(), QByteArray("\xFF\x65\x04\x00", 4));
    EXPECT_EQ(bot().channelList().Count(), 0);
    EXPECT_FALSE(clanMade); // StarCraft has no clan
    EXPECT_TRUE(viewsCleared);
    EXPECT_TRUE(b.log.contains("script Event_LoggedOn|MyBot#2|RATS|useast|Azeroth"));

    // The reversed form of WAR3. The profile is read on connecting, so the new product takes
    // effect only after another Connect().
    bot().profile().product = "3RAW";
    bot().profile().usebnls = true;
    bot().connection().Connect();
    bot().dispatcher().dispatch(enterChat, int(enterChat.size()));
    EXPECT_TRUE(clanMade);
}

// The channel as the user lists see it.
TEST(ChannelStatePort, FollowsTheChannelAndForwardsToTheProtections) {
    QStringList log;
    // Declared before the bot and so destroyed after it, which keeps the pointer handed over below
    // valid for the bot's whole life.
    RecordingProtections protections(log);
    TestBot t;
    t->setProtections(&protections);
    ChannelPort& port = t->channelPort();

    t->channel().HasOps = true;
    EXPECT_TRUE(port.hasOps());
    t->channel().HasOps = false;
    EXPECT_FALSE(port.hasOps());

    port.addBanned("Bob@Azeroth");
    // The ban was added with one gateway and is found without any, and through the port even with
    // a different one.
    EXPECT_TRUE(t->channelList().isBanned("BOB"));
    EXPECT_TRUE(port.isBanned("bob@Lordaeron"));
    port.remBanned("bob");
    EXPECT_FALSE(port.isBanned("Bob"));
    port.addBanned("Carl");
    port.clearBanned();
    EXPECT_EQ(t->channelList().GetBanCount(), 0);

    port.protectBan("Dan", "Spam", false);
    protections.sweepWaiting = true;
    EXPECT_TRUE(port.channelSweepWaiting());
    port.channelSweepLine("Users in channel Op X:");
    // The log holds only the two forwarded calls. The false passed to protectBan arrives as "now",
    // and asking whether a sweep waits is not recorded.
    EXPECT_EQ(log,
              (QStringList{"ProtectBan Dan Spam now", "ChannelSweepLine Users in channel Op X:"}));

    QStringList timebans;
    t->events().hooks().ClearTimeban = [&](const QString& name) { timebans << name; };
    port.clearTimeban("Eve");
    EXPECT_EQ(timebans, QStringList{"Eve"});
    port.setDesignatedHeir("Gil");
    EXPECT_EQ(t->events().designatedHeir(), "Gil");

    // A ban notice from the server reaches the real banned list through the port.
    t->banEnforcer().HandleBanNotice("Frank was banned by Op.");
    EXPECT_TRUE(t->channelList().isBanned("frank"));
}

// Member patterns use the user lists' wildcard rule: only "*" and "?" are special.
TEST(ChannelStatePort, MemberPatternsUseTheListsWildcards) {
    TestBot t;
    // No matcher is installed here, so the patterns run through the one the bot sets up itself.
    for (const char* name : {"[AoD]Bob", "ABob", "bo", "Bob#2"})
        t->channelList().AddUser(name, 0, "STAR", 0, "");
    struct Case {
        const char* pattern;
        QStringList names;
    };
    // Read as a character set, "[aod]*" would also select ABob. Taken literally, it finds only the
    // name that starts with the bracketed tag. "?" stands for exactly one character, so "?bob"
    // passes over the longer tagged name.
    const Case cases[] = {
        {"[aod]*", {"", "[AoD]Bob"}},
        {"?bob", {"", "ABob"}},
        {"b*", {"", "bo", "Bob#2"}},
        {"bob#?", {"", "Bob#2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(t->channelList().WildCardChannel(c.pattern), c.names);
    }
}

TEST(ChannelStatePort, BanChecksRunOverEveryMember) {
    QStringList log;
    RecordingProtections protections(log);
    WiredBot w;
    w->setProtections(&protections);
    ChannelList& list = w->channelList();
    list.AddUser("Bob", 400, "STAR", 0x10, "");
    list.AddUser("Carl", 20, "STAR", 0, "");
    list.AddUser("Dan", 30, "STAR", 0, "");
    // Each member gets a different standing: Dan has access 50, Carl is safelisted and Bob is on
    // the ban list. The three checks below are told apart by whom they pick.
    w->users().SetUser("Dan", 50, "", "");
    w->safelist().AddToSafelist("carl");
    w->banlist().AddToBanlist("bob", "pest");

    list.runBanCheck(ChannelList::BanCheck::Bot);
    // This check asks the protections about every member, the safelisted one included, and leaves
    // the decision to them. They answer false, so nobody is banned yet.
    EXPECT_EQ(log, (QStringList{"CheckBotBan Bob 400 16", "CheckBotBan Carl 20 0",
                                "CheckBotBan Dan 30 0"}));

    list.runBanCheck(ChannelList::BanCheck::Banlist);
    // Asserted before the first ban is read, since indexing an empty list would be invalid.
    ASSERT_EQ(w.channel.bans.size(), 1);
    EXPECT_EQ(w.channel.bans[0].name, "Bob");

    // Dan's access of 50 is above the limit of 40 and Carl is safelisted, which leaves only Bob to
    // be banned.
    w->channel().LockdownAccess = 40;
    list.runBanCheck(ChannelList::BanCheck::Lockdown);
    // The lockdown ban goes straight into the queue, whereas the ban-list check above went through
    // the channel port. A single entry shows that the earlier checks queued nothing.
    EXPECT_EQ(w.queue.queued, (QList<FakeQueue::Entry>{{"/ban Bob [Lockdown]", 3}}));
}

} // namespace
