#include "game/rpsgame.h"

#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "tools/chattestclient.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// Two bots play rock-paper-scissors through the practice server's whispers, while a third
// user's look-alike whispers stay chat.

namespace {

using testserver::ChatServer;
using testserver::ChatWorld;

constexpr std::uint32_t kWhisper = 0x04;
const QByteArray kGameMarker = "\xA5~\xA5" "0011";

struct Player {
    Player(ChatServer& server, const QString& name) {
        connections.redirect(TCPConnection::kBnetPort, server.port());
        setUpLocalHashingProfile(t);
        t->profile().username = name;
    }
    RpsGame& game() { return t->rps(); }
    QString view() { return game().view().plainText(); }

    LoopbackConnectionFactory connections;
    TestBot t{&connections};
};

class RpsOnPracticeServer : public ::testing::Test {
protected:
    RpsOnPracticeServer() {
        EXPECT_TRUE(server.listen()) << server.errorString().toStdString();
        one = std::make_unique<Player>(server, "RpsOne");
        two = std::make_unique<Player>(server, "RpsTwo");
    }

    // Waits for `done` while both bots' virtual time runs on (their queues send); the
    // time-out is real time, generous for a loaded machine.
    bool until(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            one->t.timers().advance(50);
            two->t.timers().advance(50);
            QTest::qWait(5);
        }
        return true;
    }
    bool logOn(Player& p) {
        p.t->connection().Connect();
        return until([&] {
            return p.t->connection().online() && p.t->channel().channelName == "Op Tarrow";
        });
    }
    std::string views() {
        return ("one:\n" + one->view() + "\ntwo:\n" + two->view() + "\none's chat:\n" +
                one->t->chatView().plainText())
            .toStdString();
    }

    ChatWorld world;
    ChatServer server{world};
    std::unique_ptr<Player> one;
    std::unique_ptr<Player> two;
};

TEST_F(RpsOnPracticeServer, TwoBotsPlayAWholeGameThroughWhispers) {
    ASSERT_TRUE(logOn(*one));
    ASSERT_TRUE(logOn(*two));
    ChatTestClient eve(server.port());
    ASSERT_TRUE(eve.logOn("Eve", "Op Tarrow"));

    // The marker leaves as single Latin-1 bytes: what Eve receives when invited.
    one->game().setOpponent(QString::fromUtf8(eve.uniqueName()));
    one->game().invite();
    ASSERT_TRUE(until([&] {
        return std::any_of(eve.events().cbegin(), eve.events().cend(), [](const auto& e) {
            return e.id == kWhisper && e.name == "RpsOne" && e.text == kGameMarker + "H";
        });
    })) << views();

    // The invitation to RpsTwo replaces Eve and opens its window.
    one->game().setOpponent("RpsTwo");
    one->game().invite();
    ASSERT_TRUE(until([&] { return two->game().opponent() == "RpsOne" && two->game().isOpen(); }))
        << views();
    EXPECT_TRUE(two->view().contains("You have been invited to play Rock, Paper, Scissors by[RpsOne]"));

    // Both play Paper: a tie on both sides.
    one->game().play(RpsGame::Move::Paper);
    two->game().play(RpsGame::Move::Paper);
    const QString tie = "Your opponent played Paper. You tie.";
    ASSERT_TRUE(until([&] { return one->view().contains(tie) && two->view().contains(tie); }))
        << views();

    // A new game: rock against scissors.
    ASSERT_TRUE(one->game().movesEnabled());
    ASSERT_TRUE(two->game().movesEnabled());
    two->game().play(RpsGame::Move::Scissors);
    ASSERT_TRUE(until([&] { return one->game().theyPlayed(); })) << views();
    EXPECT_FALSE(one->view().contains("Scissors beats") || one->view().contains("Rock beats"));
    one->game().play(RpsGame::Move::Rock);
    ASSERT_TRUE(until([&] {
        return one->view().contains("Your opponent played Scissors. Rock beats Scissors. You Win.") &&
               two->view().contains("Your opponent played rock. Rock beats Scissors. You Lose.");
    })) << views();

    // Eve's look-alikes reach RpsOne as chat and change nothing.
    eve.say("/w RpsOne " + kGameMarker);
    eve.say("/w RpsOne " + kGameMarker + "X");
    eve.say("/w RpsOne " + kGameMarker + "Q"); // a real code, but Eve is not the opponent
    eve.say("/w RpsOne done");
    ASSERT_TRUE(until([&] { return one->t->chatView().plainText().contains("done"); })) << views();
    const QString chat = one->t->chatView().plainText();
    EXPECT_TRUE(chat.contains(RpsGame::marker() + "X")) << views();
    EXPECT_EQ(chat.count("<From Eve>"), 3) << views();
    EXPECT_EQ(one->game().opponent(), "RpsTwo");
    EXPECT_FALSE(one->game().theyPlayed());

    // RpsTwo quits.
    two->game().endGame();
    ASSERT_TRUE(until([&] { return one->view().contains("Opponent Quit."); })) << views();
    EXPECT_EQ(one->game().opponent(), "");
    EXPECT_FALSE(two->game().isOpen());
    // No game message was ever shown as a whisper from the other bot.
    EXPECT_FALSE(one->t->chatView().plainText().contains("<From RpsTwo>")) << views();
    EXPECT_FALSE(two->t->chatView().plainText().contains("<From RpsOne>")) << views();
}

} // namespace
