/*
 * Logs the bot on to an in-process chat server over loopback sockets and checks both ends: what
 * the bot lists and shows, and what the server and the other users receive. Two clocks are
 * involved. The sockets need real time, while the bot's queue and timers run on virtual time that
 * the tests push forward, so until() moves both and waitFor() just the real one. Tests wait for
 * each effect before causing the next, since lines cross the sockets with some delay. The logon
 * tests vary the product and the order of entry, and the operator tests have named users give the
 * bot commands.
 */
#include "chateventsupport.h"
#include "net/nettesthelpers.h"

#include "access/timebantable.h"
#include "core/sendbox.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"
#include "tools/chattestclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// The bot on real sockets in the practice server's chat world, among simulated users and
// a bare second client: what it lists and shows, and what its typed lines do to others.

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::SimulatedUsers;
using Event = ChatTestClient::Event;

// With a real wait of 5 ms a round, virtual time runs up to ten times as fast as real time; three
// virtual seconds take 60 rounds.
constexpr int kTickMs = 50; // virtual time per round of waiting
// The world is asked for members and bans under the channel name in lower case, while the bot
// shows it as "Op Tarrow".
const QByteArray kHomeKey = "op tarrow";
const QByteArray kBotName = "tarrow";
const QByteArray kClientName = "RawClient";
// The literal is split before the "e" because a hex escape takes in every hex digit that follows;
// \x9Fe would be read as one number too large for a char.
const QByteArray kUnicode = "Gr\xC3\xBC\xC3\x9F"
                            "e \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x99\x82"; // Grüße 你好 🙂

// A profile for `product` with a valid key and small files the version check can hash.
void setUpProduct(TestBot& bot, const QString& product) {
    // The Warcraft III helper has to leave a complete profile, as the product and key lines below
    // are not reached for it.
    if (product == u"3RAW") {
        setUpWarcraft3Profile(bot);
        return;
    }
    setUpLocalHashingProfile(bot);
    ConnectionProfile& p = bot->profile();
    p.product = product;
    p.cdkey = QStringLiteral("0758087989729");
}

// A product code as the member list shows it: the wire's bytes reversed ("RATS": STAR).
QString readingOrder(const QByteArray& wire) {
    QByteArray reversed = wire;
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed);
}

// The chat event in a whole Battle.net message, as a simulated user receives it.
std::optional<Event> chatEventOf(const QByteArray& message) {
    // The shortest valid message has 30 bytes: 4 of header, 24 for six DWORDs, and the terminators
    // of an empty name and an empty text. The size is tested first, so reading byte 1, the message
    // id, stays in range; 0x0F is the chat event.
    if (message.size() < 30 || std::uint8_t(message.at(1)) != 0x0F) return std::nullopt;
    const QByteArray body = message.mid(4);
    Event e;
    e.id = ChatTestClient::readDword(body, 0);
    e.flags = ChatTestClient::readDword(body, 4);
    // The name starts right behind the six DWORDs. For "alice" it fills bytes 24 to 28, its
    // terminator is at 29 and the text starts at 30. A missing terminator on either string rejects
    // the message.
    const qsizetype nameEnd = body.indexOf('\0', 24);
    if (nameEnd < 0) return std::nullopt;
    e.name = body.mid(24, nameEnd - 24);
    const qsizetype textEnd = body.indexOf('\0', nameEnd + 1);
    if (textEnd < 0) return std::nullopt;
    e.text = body.mid(nameEnd + 1, textEnd - nameEnd - 1);
    return e;
}

// Id, name and text must all match exactly, so this serves for byte-for-byte checks; anyWithText()
// looks for a part of the text in events of any kind.
bool contains(const QList<Event>& events, std::uint32_t id, const QByteArray& name,
              const QByteArray& text) {
    return std::any_of(events.cbegin(), events.cend(), [&](const Event& e) {
        return e.id == id && e.name == name && e.text == text;
    });
}

bool anyWithText(const QList<Event>& events, const QByteArray& text) {
    return std::any_of(events.cbegin(), events.cend(),
                       [&](const Event& e) { return e.text.contains(text); });
}

// Holds one world, its server, the bot and the other users. Declaration order matters: the world
// comes before what refers to it and the connection factory before the bot that gets its address,
// so that each is destroyed after its users.
class PracticeServerChat : public ::testing::Test {
protected:
    static constexpr std::uint32_t kTalk = 0x05;
    static constexpr std::uint32_t kWhisper = 0x04;

    PracticeServerChat() {
        // ASSERT macros return from the function and cannot be used in a constructor, so a failed
        // listen is only recorded here.
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        // Must be in place before the bot connects: its usual Battle.net port then leads to
        // whatever port the server was given.
        connections.redirect(TCPConnection::kBnetPort, server.port());
    }

    // Waits for `done` while the bot's virtual time runs on, so its outgoing queue lets
    // lines go; the time-out is real time, generous for a loaded machine.
    bool until(const std::function<bool()>& done) {
        // The condition is tested before any time passes, so one that already holds costs no
        // virtual time and leaves the bot's timers alone.
        const QDeadlineTimer deadline(kWaitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            bot.timers().advance(kTickMs);
            // Runs the event loop, so that the sockets can deliver what the virtual step above has
            // just released.
            QTest::qWait(5);
        }
        return true;
    }
    // Waits for `done` on real time alone.
    static bool waitFor(const std::function<bool()>& done) {
        // Runs the event loop but leaves the bot's virtual time where it is, so this suits replies
        // that do not depend on its queue.
        return QTest::qWaitFor(done, kWaitMs);
    }

    // The bot logs on with `product` and stands in its home channel on the server.
    bool logOnBot(const QString& product) {
        setUpProduct(bot, product);
        bot->connection().Connect();
        // The bot and the server learn of the join at different moments, so both sides must agree
        // before a test goes on.
        return waitFor([&] {
            return bot->connection().online() && bot->channel().channelName == kHome &&
                   world.members(kHomeKey).contains(kBotName);
        });
    }
    // The bare client logs on and joins the home channel.
    bool logOnClient() {
        // The client exists only from here on; before this call the pointer is null. Tests address
        // it by uniqueName() and not by the name asked for.
        client = std::make_unique<ChatTestClient>(server.port());
        return client->logOn(kClientName, kHome);
    }

    QString simName(int index) const { return QString::fromUtf8(users.name(index)); }
    // Decodes everything the user has received so far on each call, which lets until() ask again
    // and again; messages that are not chat events are left out.
    QList<Event> simEvents(int index) const {
        QList<Event> out;
        for (const QByteArray& m : users.received(index))
            if (const auto e = chatEventOf(m)) out.append(*e);
        return out;
    }
    // Waits until the bot lists `name`, then lets a second pass, as it would before the
    // newcomer speaks (an instant line after a join is taken for a flooding bot).
    bool arrived(const QString& name) {
        if (!until([&] { return listed(name); })) return false;
        bot.timers().advance(1000);
        return true;
    }
    bool listed(const QString& name) {
        // When there is no such member, the empty Username differs from the name asked for, so the
        // result is false.
        return bot->channelList().FindMember(name).Username.compare(name, Qt::CaseInsensitive) == 0;
    }
    bool shown(const Line& line) {
        // Compares whole lines, colours and division into pieces included, so the right text in a
        // wrong colour does not count.
        const std::vector<Line> lines = chatViewLines(bot->chatView());
        return std::find(lines.cbegin(), lines.cend(), line) != lines.cend();
    }
    std::string view() const { return chatTexts(bot).join('\n').toStdString(); }
    // "<" name ">" text, as another user's talk is shown.
    static Line talkLine(const QString& name, const QString& text) {
        return {{"<", Color::Silver},
                {name, Color::Yellow},
                {">", Color::Silver},
                {text, Color::White}};
    }

    ChatWorld world;
    ChatServer server{world};
    SimulatedUsers users{world, kHome, 3, 11};
    LoopbackConnectionFactory connections;
    TestBot bot{&connections};
    std::unique_ptr<ChatTestClient> client;
};

struct LogonCase {
    const char* product;
    bool botFirst; // the bot enters the empty channel and the others come after it
};
// googletest finds this by argument type and uses it in its messages; otherwise it would print the
// raw bytes of the struct.
void PrintTo(const LogonCase& c, std::ostream* os) {
    *os << c.product << (c.botFirst ? " first" : " last");
}

class PracticeServerLogon : public PracticeServerChat,
                            public ::testing::WithParamInterface<LogonCase> {};

TEST_P(PracticeServerLogon, JoinsHomeAndListsWhoIsThereWithProductsAndOperator) {
    const LogonCase& c = GetParam();
    // Called either before or after the bot's logon. That order alone decides who finds the
    // channel empty and becomes operator.
    const auto othersEnter = [&] {
        users.join(0);
        users.join(1);
        return logOnClient();
    };
    if (!c.botFirst) {
        ASSERT_TRUE(othersEnter());
    }
    ASSERT_TRUE(logOnBot(QString::fromLatin1(c.product))) << view();
    if (c.botFirst) {
        ASSERT_TRUE(othersEnter());
    }
    EXPECT_TRUE(chatTexts(bot).contains("Joined Channel: Op Tarrow")) << view();

    const QList<QByteArray> present = world.members(kHomeKey);
    // Two simulated users, the bare client and the bot itself.
    ASSERT_EQ(present.size(), 4);
    // The server knows all four before the bot has read every event, so the bot's list needs time
    // to catch up.
    ASSERT_TRUE(waitFor([&] { return bot->channelList().Count() == int(present.size()); }))
        << bot->channelList().GetChannelList(true).join(' ').toStdString();
    QStringList expected;
    for (const QByteArray& name : present)
        expected.append(QString::fromUtf8(name));
    QStringList names = bot->channelList().GetChannelList(true);
    // The bot's list can hold empty entries, which must go before comparing. Both lists are then
    // sorted, as their order is not under test.
    names.removeAll(QString());
    expected.sort(Qt::CaseInsensitive);
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    for (const QByteArray& name : present) {
        SCOPED_TRACE(name.toStdString());
        const testserver::ChatMember* onServer = world.find(name);
        ASSERT_NE(onServer, nullptr);
        const ChannelMember listedAs = bot->channelList().FindMember(QString::fromUtf8(name));
        EXPECT_EQ(listedAs.Product, readingOrder(onServer->product));
        // Only the operator bit is compared; the check makes no claim about the other flags.
        EXPECT_EQ(listedAs.Flags & testserver::UserFlag::kOperator,
                  onServer->flags & testserver::UserFlag::kOperator);
    }
    // Checks fixed values as well, independent of readingOrder(). The std::string makes this a
    // comparison of text; two char pointers would be compared by address.
    EXPECT_EQ(bot->channelList().FindMember("tarrow").Product,
              c.product == std::string("3RAW") ? "WAR3" : "STAR");
    // Operator status goes to whoever entered the empty channel first.
    const testserver::ChatMember* self = world.find(kBotName);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ((self->flags & testserver::UserFlag::kOperator) != 0, c.botFirst);
    EXPECT_EQ(bot->channel().HasOps, c.botFirst);
}

INSTANTIATE_TEST_SUITE_P(Products, PracticeServerLogon,
                         ::testing::Values(LogonCase{"RATS", true}, LogonCase{"3RAW", true},
                                           LogonCase{"RATS", false}));

TEST_F(PracticeServerChat, ShowsASimulatedUsersTalkAndListsJoinsAndLeaves) {
    ASSERT_TRUE(logOnBot("RATS")) << view();
    users.join(0);
    ASSERT_TRUE(arrived(simName(0)));

    users.say(0, "anyone up for a 2v2?");
    EXPECT_TRUE(until([&] { return shown(talkLine(simName(0), "anyone up for a 2v2?")); }))
        << view();

    users.join(2);
    ASSERT_TRUE(arrived(simName(2))) << view();
    // The bot and users 0 and 2; user 1 never enters in this test.
    EXPECT_EQ(bot->channelList().Count(), 3);
    users.leave(2);
    ASSERT_TRUE(until([&] { return !listed(simName(2)); })) << view();
    EXPECT_EQ(bot->channelList().Count(), 2);
    EXPECT_TRUE(listed(simName(0)));
    EXPECT_TRUE(listed("tarrow"));
}

// Lines typed as the terminal enters them reach the server and, byte for byte, every
// other member of the channel.
TEST_F(PracticeServerChat, TypedLinesReachTheOthersByteExact) {
    ASSERT_TRUE(logOnBot("RATS")) << view();
    users.join(0);
    ASSERT_TRUE(logOnClient());
    ASSERT_TRUE(arrived(simName(0)));
    ASSERT_TRUE(arrived(QString::fromUtf8(client->uniqueName())));
    SendBox box(bot.bot());

    // Plain ASCII first, then UTF-8 sequences of two, three and four bytes, so a conversion that
    // is wrong for one length shows up.
    for (const QByteArray& bytes :
         {QByteArray("hello all"), kUnicode, QByteArray("caf\xC3\xA9 \xE2\x82\xAC 5")}) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        box.enter(QString::fromUtf8(bytes));
        EXPECT_TRUE(until([&] {
            return contains(client->events(), kTalk, kBotName, bytes) &&
                   contains(simEvents(0), kTalk, kBotName, bytes);
        })) << view();
    }
    // One line for each text entered: none was split, repeated or lost on the way.
    EXPECT_EQ(world.linesFrom(kBotName), 3);
}

TEST_F(PracticeServerChat, TypedWhisperReachesOnlyItsTarget) {
    ASSERT_TRUE(logOnBot("RATS")) << view();
    users.join(0);
    ASSERT_TRUE(logOnClient());
    ASSERT_TRUE(arrived(simName(0)));
    ASSERT_TRUE(arrived(QString::fromUtf8(client->uniqueName())));
    SendBox box(bot.bot());

    struct Case {
        bool toClient; // else to the simulated user
        QByteArray text;
    };
    const Case cases[] = {{true, "psst " + kUnicode}, {false, "only for you"}};
    for (const Case& c : cases) {
        const QByteArray target = c.toClient ? client->uniqueName() : users.name(0);
        SCOPED_TRACE(target.toStdString());
        box.enter("/w " + QString::fromUtf8(target) + ' ' + QString::fromUtf8(c.text));
        // These are functions and not lists because until() must see the events afresh in every
        // round.
        const auto targetEvents = [&] { return c.toClient ? client->events() : simEvents(0); };
        const auto otherEvents = [&] { return c.toClient ? simEvents(0) : client->events(); };
        ASSERT_TRUE(until([&] { return contains(targetEvents(), kWhisper, kBotName, c.text); }))
            << view();
        // The server's confirmation to the sender.
        ASSERT_TRUE(until([&] {
            return shown({{"<To " + QString::fromUtf8(target) + '>', Color::Green},
                          {QString::fromUtf8(c.text), Color::Silver}});
        })) << view();
        // Checked only after the target and the sender have had their lines. Earlier, an empty
        // result could simply mean that nothing had been delivered yet.
        EXPECT_FALSE(anyWithText(otherEvents(), c.text));
    }
}

// What others send is shown decoded: UTF-8 as UTF-8, other bytes one character each.
TEST_F(PracticeServerChat, OthersTextIsShownDecoded) {
    ASSERT_TRUE(logOnBot("RATS")) << view();
    users.join(0);
    ASSERT_TRUE(logOnClient());
    ASSERT_TRUE(arrived(simName(0)));
    ASSERT_TRUE(arrived(QString::fromUtf8(client->uniqueName())));

    struct Case {
        bool fromClient; // else from the simulated user
        QByteArray bytes;
        QString shownAs;
    };
    // In the last row the first two bytes of a three-byte sequence stand alone, so the text is not
    // valid UTF-8 and each byte becomes a character of its own, E4 and BD.
    const Case cases[] = {
        {true, kUnicode, QString::fromUtf8(kUnicode)},
        {false, kUnicode, QString::fromUtf8(kUnicode)},
        {false,
         "gr\xC3\xBC\xC3\x9F"
         "e aus Berlin",
         QStringLiteral(u"grüße aus Berlin")},
        {true, "caf\xE9 cr\xE8me", QStringLiteral(u"café crème")},     // not UTF-8: Latin-1
        {true, "half \xE4\xBD", QStringLiteral(u"half \u00E4\u00BD")}, // a cut sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        if (c.fromClient)
            client->say(c.bytes);
        else
            users.say(0, c.bytes);
        const QString speaker = c.fromClient ? QString::fromUtf8(client->uniqueName()) : simName(0);
        EXPECT_TRUE(until([&] { return shown(talkLine(speaker, c.shownAs)); })) << view();
    }
}

// The operator controls on the practice server: the bot holds operator status in its
// home channel and named users speak to it.
class OperatorControls : public PracticeServerChat {
protected:
    // Indices into the name list given to people below; the two must keep the same order.
    static constexpr int kAlice = 0, kBob = 1, kNewbie = 2, kCarl = 3;

    // Not the googletest hook: each test calls it inside an ASSERT so that a failed logon ends the
    // test. It must run before anyone enters, since operator status goes to the first one in the
    // channel. Alice gets access 80 and bob 40; newbie and carl have no entry.
    bool setUp() {
        if (!logOnBot("RATS") || !waitFor([&] { return bot->channel().HasOps; })) return false;
        bot->profile().trigger = ".";
        bot->users().SetUser("alice", 80, "", "");
        bot->users().SetUser("bob", 40, "", "");
        return true;
    }
    bool enter(int index) {
        people.join(index);
        return arrived(QString::fromUtf8(people.name(index)));
    }
    QList<Event> eventsOf(int index) const {
        QList<Event> out;
        for (const QByteArray& m : people.received(index))
            if (const auto e = chatEventOf(m)) out.append(*e);
        return out;
    }
    bool heard(int index, std::uint32_t id, const QByteArray& text) {
        return until([&] { return contains(eventsOf(index), id, kBotName, text); });
    }

    // They are in the channel only after a join, so a test can choose who is present when a
    // command is given.
    SimulatedUsers people{world, kHome, {"alice", "bob", "newbie", "carl"}, "RATS"};
};

TEST_F(OperatorControls, TimebanIsLiftedByTheBotItself) {
    ASSERT_TRUE(setUp()) << view();
    ASSERT_TRUE(enter(kAlice));
    ASSERT_TRUE(enter(kBob));
    // The length is in minutes: 0.05 times 60 is 3 seconds, which until() covers in 60 steps of
    // virtual time.
    people.say(kAlice, ".tb bob 0.05 calm down"); // three seconds
    // The ban must be seen first; without this wait the next check would pass before the ban had
    // even been set.
    ASSERT_TRUE(until([&] { return world.isBanned(kHomeKey, "bob"); })) << view();
    EXPECT_TRUE(until([&] { return !world.isBanned(kHomeKey, "bob"); })) << view();
    EXPECT_TRUE(heard(kBob, kWhisper, "Your timeban has expired.")) << view();
    // -1 is the answer for a user with no timeban, so the entry is gone along with the ban on the
    // server.
    EXPECT_EQ(bot->timebans().secondsLeft("bob"), -1);
}

TEST_F(OperatorControls, MailIsAnnouncedAndReadAndSeenAnswers) {
    ASSERT_TRUE(setUp()) << view();
    ASSERT_TRUE(enter(kAlice));
    people.say(kAlice, ".mail bob the meeting is at eight");
    ASSERT_TRUE(heard(kAlice, kWhisper, "BotMail sent to bob")) << view();
    // Bob comes in only after the mail is stored, because it is his join that sets off the
    // announcement.
    ASSERT_TRUE(enter(kBob));
    EXPECT_TRUE(heard(kBob, kWhisper, "You have *1* new messages.  Type !inbox to read."))
        << view();
    bot.timers().advance(2000);
    // Answered although the trigger was set to "."; the announcement tells users to type it in
    // this form.
    people.say(kBob, "!inbox");
    EXPECT_TRUE(heard(kBob, kWhisper, "You have 1 new(unread) messages.")) << view();
    EXPECT_TRUE(until([&] { return anyWithText(eventsOf(kBob), "the meeting is at eight"); }));

    people.leave(kAlice);
    // The bot must have noticed the departure before it is asked when alice was last seen.
    ASSERT_TRUE(until([&] { return !listed("alice"); }));
    bot.timers().advance(2000);
    people.say(kBob, ".seen alice");
    EXPECT_TRUE(until([&] {
        // The time that follows differs from run to run, so only the fixed beginning is compared.
        return anyWithText(eventsOf(kBob), "[alice] last seen at ");
    })) << view();
}

TEST_F(OperatorControls, LockdownBansJoinersWithoutAccessUntilSwitchedOff) {
    ASSERT_TRUE(setUp()) << view();
    ASSERT_TRUE(enter(kAlice));
    people.say(kAlice, ".lockdown");
    ASSERT_TRUE(heard(kAlice, kTalk, "Channel lockdown enabled; required access: 20")) << view();
    // Uses join() and not enter(): the ban may take newbie off the bot's list before arrived() has
    // seen him there.
    people.join(kNewbie);
    EXPECT_TRUE(until([&] { return world.isBanned(kHomeKey, "newbie"); })) << view();
    bot.timers().advance(2000);
    people.say(kAlice, ".lockdown off");
    ASSERT_TRUE(heard(kAlice, kTalk, "Channel lockdown disabled")) << view();
    ASSERT_TRUE(enter(kCarl));
    bot.timers().advance(3000);
    // Carl has no access entry either, so the only difference from newbie is that the lockdown is
    // off.
    EXPECT_FALSE(world.isBanned(kHomeKey, "carl"));
    EXPECT_TRUE(world.members(kHomeKey).contains("carl"));
}

} // namespace
