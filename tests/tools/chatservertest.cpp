#include "testserver/chatserver.h"
#include "chattestclient.h"
#include "testserver/chatworld.h"
#include "testserver/simulatedusers.h"

#include <gtest/gtest.h>

#include <memory>

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::FloodRuleKind;
using testserver::SimulatedUsers;

namespace {

constexpr std::uint32_t kShowUser = 0x01, kJoin = 0x02, kLeave = 0x03, kWhisper = 0x04,
                        kTalk = 0x05, kChannel = 0x07, kFlags = 0x09, kWhisperSent = 0x0A,
                        kInfo = 0x12, kError = 0x13, kEmote = 0x17;

class ChatServerTest : public ::testing::Test {
protected:
    ChatServerTest() {
        world.setClock([this] { return now; });
        EXPECT_TRUE(server.listen());
    }
    std::unique_ptr<ChatTestClient> client(const QByteArray& name,
                                           const QByteArray& channel = "Op Test") {
        auto c = std::make_unique<ChatTestClient>(server.port());
        EXPECT_TRUE(c->logOn(name, channel)) << name.constData();
        return c;
    }
    // Sends a line and waits until the server has taken it.
    void sayAndWait(ChatTestClient& c, const QByteArray& line) {
        const int before = world.linesFrom(c.uniqueName());
        c.say(line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return world.linesFrom(c.uniqueName()) > before; },
                                    ChatTestClient::kWaitMs));
    }

    std::int64_t now = 0;
    ChatWorld world;
    ChatServer server{world};
};

TEST_F(ChatServerTest, ClientsSeeEachOtherJoinTalkAndLeave) {
    auto alice = client("Alice");
    const auto& aliceFirst = alice->events();
    ASSERT_GE(aliceFirst.size(), 2);
    EXPECT_EQ(aliceFirst[0].id, kChannel);
    EXPECT_EQ(aliceFirst[0].text, "Op Test");
    // The first one in an empty channel is its operator.
    ASSERT_TRUE(
        alice->waitFor([](const auto& e) { return e.id == kShowUser && e.name == "Alice"; }));
    EXPECT_EQ(alice->events()[1].flags, 0x02u);
    EXPECT_EQ(alice->events()[1].text, "RATS 0 0 0 0 0 0 0 0 RATS");

    auto bob = client("Bob");
    ASSERT_TRUE(bob->waitFor([](const auto& e) { return e.id == kShowUser && e.name == "Alice"; }));
    for (const auto& e : bob->events()) {
        if (e.id == kShowUser) {
            EXPECT_EQ(e.flags, e.name == "Alice" ? 0x02u : 0x00u) << e.name.constData();
        }
    }
    ASSERT_TRUE(alice->waitFor([](const auto& e) { return e.id == kJoin && e.name == "Bob"; }));

    // Talk reaches the others byte for byte; the speaker gets no echo.
    const QByteArray hello = "hello \xC3\xBC\xC3\xA4 \xE2\x82\xAC";
    alice->say(hello);
    ASSERT_TRUE(bob->waitForEvent(kTalk, "Alice", hello));
    bob->say("/w alice psst");
    ASSERT_TRUE(alice->waitForEvent(kWhisper, "Bob", "psst"));
    ASSERT_TRUE(bob->waitForEvent(kWhisperSent, "Alice", "psst"));
    EXPECT_FALSE(alice->has(kTalk, "Alice"));
    alice->say("/me waves");
    ASSERT_TRUE(bob->waitForEvent(kEmote, "Alice", "waves"));
    ASSERT_TRUE(alice->waitForEvent(kEmote, "Alice", "waves"));

    bob->close();
    ASSERT_TRUE(alice->waitFor([](const auto& e) { return e.id == kLeave && e.name == "Bob"; }));
    EXPECT_EQ(world.members("op test"), QList<QByteArray>{"Alice"});
    alice->say("anyone?");
    ASSERT_TRUE(alice->waitForText(kInfo, "No one hears you."));
}

TEST_F(ChatServerTest, SecondLogonUnderTheSameNameGetsANumber) {
    auto first = client("Twin");
    auto second = client("twin");
    EXPECT_EQ(first->uniqueName(), "Twin");
    EXPECT_EQ(second->uniqueName(), "twin#2");
}

TEST_F(ChatServerTest, OperatorCommandsAndTheirAnswers) {
    auto op = client("Op");
    auto bob = client("Bob");
    auto carl = client("Carl");
    ASSERT_TRUE(op->waitFor([](const auto& e) { return e.id == kJoin && e.name == "Carl"; }));

    // Each step sends a line (none: it only checks more of the last line's effects) and
    // waits for one event at one of the three.
    struct Step {
        const char* who; // Op, Bob or Carl
        const char* line;
        const char* to; // who must receive the event
        std::uint32_t event;
        const char* text; // for joins: who joins
    };
    const Step steps[] = {
        {"Bob", "/ban Carl", "Bob", kError, "You are not a channel operator."},
        {"Bob", "/kick Carl", "Bob", kError, "You are not a channel operator."},
        {"Bob", "/unban Carl", "Bob", kError, "You are not a channel operator."},
        {"Bob", "/designate Carl", "Bob", kError, "You are not a channel operator."},
        {"Op", "/kick Nobody", "Op", kError, "That user is not logged on."},
        {"Op", "/unban Carl", "Op", kError, "That user is not banned."},
        {"Op", "/frobnicate", "Op", kError,
         "That is not a valid command. Type /help or /? for more info."},
        {"Op", "/kick carl spamming", "Bob", kInfo,
         "Carl was kicked out of the channel by Op (spamming)."},
        {"Op", nullptr, "Carl", kInfo, "Carl was kicked out of the channel by Op (spamming)."},
        {"Op", nullptr, "Carl", kChannel, "The Void"},
        {"Op", nullptr, "Op", kLeave, "Carl"},
        {"Carl", "/join Op Test", "Op", kJoin, "Carl"},
        {"Op", "/ban Carl", "Bob", kInfo, "Carl was banned by Op."},
        {"Op", nullptr, "Carl", kChannel, "The Void"},
        {"Carl", "/join op test", "Carl", kError, "You are banned from that channel."},
        {"Op", "/unban carl", "Op", kInfo, "Carl was unbanned by Op."},
        {"Carl", "/join op test", "Bob", kJoin, "Carl"},
        {"Op", "/designate bob", "Op", kInfo, "Bob is your new designated heir."},
        {"Bob", "/who Op Test", "Bob", kInfo, "Users in channel Op Test:"},
        {"Bob", nullptr, "Bob", kInfo, "[OP], Bob"},
        {"Bob", nullptr, "Bob", kInfo, "Carl"},
        {"Bob", "/whois carl", "Bob", kInfo, "Carl is using Starcraft in the channel Op Test."},
        {"Bob", "/whois ghost", "Bob", kError, "That user is not logged on."},
        {"Bob", "/squelch carl", "Bob", kInfo, "Carl has been squelched."},
        {"Bob", nullptr, "Bob", kFlags, "Carl"},
        {"Bob", "/ban Carl", "Bob", kError, "You are not a channel operator."},
        {"Bob", "/squelch bob", "Bob", kError, "You can't squelch yourself."},
        {"Bob", "/w ghost hi", "Bob", kError, "That user is not logged on."},
        {"Bob", "/w carl", "Bob", kError, "What do you want to say?"},
        {"Bob", "/join", "Bob", kError, "What channel do you want to join?"},
        {"Bob", "/who Nowhere", "Bob", kError, "That channel does not exist."},
        {"Carl", "/rejoin", "Op", kLeave, "Carl"},
        {"Carl", nullptr, "Op", kJoin, "Carl"},
    };
    const auto named = [&](const char* who) -> ChatTestClient& {
        const QByteArray n(who);
        return n == "Op" ? *op : n == "Bob" ? *bob : *carl;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.who) + ": " + (s.line ? s.line : "...") + " -> " + s.text);
        if (s.line) {
            for (ChatTestClient* c : {op.get(), bob.get(), carl.get()})
                c->clearEvents();
            named(s.who).say(s.line);
        }
        const QByteArray text(s.text);
        const bool byName = s.event == kJoin || s.event == kLeave || s.event == kFlags;
        EXPECT_TRUE(named(s.to).waitFor([&](const auto& e) {
            return e.id == s.event && (byName ? e.name == text : e.text == text);
        }));
    }
    // The squelched user is flagged so for Bob alone.
    for (const auto& e : bob->events()) {
        if (e.id == kFlags) {
            EXPECT_EQ(e.flags & 0x20, 0x20u);
        }
    }

    // Bob no longer hears Carl; Op still does.
    bob->clearEvents();
    carl->say("can anyone hear me");
    ASSERT_TRUE(op->waitForEvent(kTalk, "Carl", "can anyone hear me"));
    op->say("/whoami");
    ASSERT_TRUE(op->waitFor([](const auto& e) { return e.id == kInfo; }));
    EXPECT_FALSE(bob->has(kTalk, "Carl"));

    // The designated heir takes over when the operator leaves.
    op->close();
    ASSERT_TRUE(bob->waitFor(
        [](const auto& e) { return e.id == kFlags && e.name == "Bob" && (e.flags & 0x02) != 0; }));
    ASSERT_TRUE(carl->waitFor(
        [](const auto& e) { return e.id == kFlags && e.name == "Bob" && (e.flags & 0x02) != 0; }));
    bob->say("/kick carl");
    ASSERT_TRUE(carl->waitForText(kInfo, "Carl was kicked out of the channel by Bob."));
}

TEST_F(ChatServerTest, OperatorsCannotBeKickedOrBanned) {
    auto op = client("Op");
    auto heir = client("Heir");
    op->say("/designate heir");
    ASSERT_TRUE(op->waitForText(kInfo, "Heir is your new designated heir."));
    op->close();
    ASSERT_TRUE(heir->waitFor([](const auto& e) { return e.id == kFlags && e.name == "Heir"; }));
    auto op2 = client("Op");
    // The channel was not empty, so the newcomer gets no operator status.
    ASSERT_TRUE(op2->waitFor([](const auto& e) { return e.id == kShowUser && e.name == "Op"; }));
    for (const auto& e : op2->events()) {
        if (e.id == kShowUser) {
            EXPECT_EQ(e.flags & 0x02, e.name == "Heir" ? 0x02u : 0u);
        }
    }
    op2->say("/kick heir");
    EXPECT_TRUE(op2->waitForText(kError, "You are not a channel operator."));
    heir->say("/ban op");
    ASSERT_TRUE(heir->waitForText(kInfo, "Op was banned by Heir."));
    heir->say("/designate ghost");
    EXPECT_TRUE(heir->waitForText(kError, "Invalid user."));
}

TEST_F(ChatServerTest, OwnFloodRuleCutsAFlooderAndKeepsAPacedSender) {
    world.setFloodRule(FloodRuleKind::Own);
    auto paced = client("Paced");
    auto flooder = client("Flooder");
    auto listener = client("Listener");

    // One 40-byte line every two seconds, for a minute.
    const QByteArray line(40, 'p');
    for (int i = 0; i < 30; ++i) {
        sayAndWait(*paced, line + QByteArray::number(i));
        now += 2000;
    }
    ASSERT_TRUE(listener->waitForEvent(kTalk, "Paced", line + "29"));
    EXPECT_TRUE(paced->isConnected());
    EXPECT_EQ(std::count_if(listener->events().cbegin(), listener->events().cend(),
                            [](const auto& e) { return e.id == kTalk && e.name == "Paced"; }),
              30);

    // Ten lines a second.
    const auto cut = [&] { return !world.find("Flooder") || world.find("Flooder")->dropped; };
    int sent = 0;
    for (; sent < 20 && !cut(); ++sent) {
        sayAndWait(*flooder, "flood flood flood " + QByteArray::number(sent));
        now += 100;
    }
    // 19-byte lines charge 1390 ms each and drain 100 ms between: the seventh is too much.
    EXPECT_EQ(sent, 7);
    ASSERT_TRUE(flooder->waitMessage(0x13)); // SID_FLOODDETECTED
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flooder->isConnected(); }, ChatTestClient::kWaitMs));
    ASSERT_TRUE(
        listener->waitFor([](const auto& e) { return e.id == kLeave && e.name == "Flooder"; }));
    EXPECT_EQ(std::count_if(listener->events().cbegin(), listener->events().cend(),
                            [](const auto& e) { return e.id == kTalk && e.name == "Flooder"; }),
              sent - 1);
}

TEST_F(ChatServerTest, QuotaRuleDropsAtFiveUnitsAndDisconnectsAtTen) {
    world.setFloodRule(FloodRuleKind::Quota);
    auto sender = client("Sender");
    auto listener = client("Listener");
    // A line a second: the fifth is dropped with the quota text.
    for (int i = 1; i <= 5; ++i) {
        sayAndWait(*sender, "line " + QByteArray::number(i));
        now += 1000;
    }
    ASSERT_TRUE(sender->waitForText(kError, "Your message quota has been exceeded!"));
    ASSERT_TRUE(listener->waitForEvent(kTalk, "Sender", "line 4"));
    // Dropped lines count too. At 5 s the first unit has expired: four are left, and
    // the sixth line sent at once makes ten.
    const auto cut = [&] { return !world.find("Sender") || world.find("Sender")->dropped; };
    int burst = 0;
    for (; burst < 20 && !cut(); ++burst)
        sayAndWait(*sender, "more " + QByteArray::number(burst));
    EXPECT_EQ(burst, 6);
    EXPECT_FALSE(
        std::any_of(listener->events().cbegin(), listener->events().cend(),
                    [](const auto& e) { return e.text == "line 5" || e.text.startsWith("more"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender->isConnected(); }, ChatTestClient::kWaitMs));
    ASSERT_TRUE(
        listener->waitFor([](const auto& e) { return e.id == kLeave && e.name == "Sender"; }));
    // The emulator tells of the last drop and closes, without SID_FLOODDETECTED.
    EXPECT_TRUE(std::none_of(sender->messages().cbegin(), sender->messages().cend(),
                             [](const auto& m) { return m.first == 0x13; }));
}

TEST_F(ChatServerTest, SimulatedUsersJoinTalkEmoteAndLeave) {
    auto watcher = client("Watcher");
    SimulatedUsers users(world, "Op Test", 3, 42);
    const QByteArray zero = users.name(0);

    users.join(0);
    ASSERT_TRUE(watcher->waitFor([&](const auto& e) { return e.id == kJoin && e.name == zero; }));
    users.say(0, "hi from the simulation");
    ASSERT_TRUE(watcher->waitForEvent(kTalk, zero, "hi from the simulation"));
    users.emote(0, "dances");
    ASSERT_TRUE(watcher->waitForEvent(kEmote, zero, "dances"));
    watcher->say("hello sim");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QByteArray& m : users.received(0)) {
                if (m.contains("hello sim")) return true;
            }
            return false;
        },
        ChatTestClient::kWaitMs));
    users.leave(0);
    ASSERT_TRUE(watcher->waitFor([&](const auto& e) { return e.id == kLeave && e.name == zero; }));
    EXPECT_FALSE(users.isPresent(0));

    // Random steps: the same seed gives the same names and the same course.
    SimulatedUsers again(world, "Elsewhere", 3, 42);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.name(i), users.name(i));
    for (int i = 0; i < 30; ++i)
        users.step();
    ASSERT_TRUE(
        watcher->waitFor([&](const auto& e) { return e.id == kTalk && e.name != "Watcher"; }));
}

} // namespace
