#include "channel/chateventsupport.h"

#include "channel/sendqueue.h"
#include "game/rpsgame.h"

#include <gtest/gtest.h>

namespace {

using Move = RpsGame::Move;

const QString kMarker = QString(QChar(char16_t(0xA5))) + "~" + QChar(char16_t(0xA5)) + "0011";
const QByteArray kLatin1Marker = "\xA5~\xA5" "0011";
const QByteArray kUtf8Marker = "\xC2\xA5~\xC2\xA5" "0011";

// One line of the game view: its text (without the time stamp and line break) and colour.
struct ViewLine {
    QString text;
    Rgb color;
    bool operator==(const ViewLine&) const = default;
};

void PrintTo(const ViewLine& l, std::ostream* os) {
    *os << '"' << l.text.toStdString() << "\" " << std::hex << l.color;
}

std::vector<ViewLine> viewLines(RpsGame& game) {
    std::vector<ViewLine> out;
    for (const ChatRun& run : game.view().runs()) {
        if (run.text.startsWith('[') && run.text.endsWith("] "))
            continue; // the time stamp, always white
        QString text = run.text;
        text.chop(2);
        out.push_back({text, run.color});
    }
    return out;
}

// A bot whose whispers arrive as the server sends them, with a game against Bob.
struct RpsFixture : ChatEventBot {
    RpsGame& game() { return t->rps(); }
    void whisper(const QByteArray& from, const QByteArray& text) {
        event(Events::WhisperFrom, 0, from, text);
    }
    QStringList sent() {
        QStringList out = queue.lines();
        queue.queued.clear();
        return out;
    }
    std::vector<ViewLine> takeView() {
        auto lines = viewLines(game());
        game().view().clear();
        return lines;
    }
};

class RpsGameTest : public ::testing::Test, public RpsFixture {};

TEST(RpsGameCodes, OnlyTheWholeMarkerAndAKnownLetterIsAGameMessage) {
    struct Case {
        QString text;
        std::optional<QChar> code;
    };
    const Case cases[] = {
        {kMarker + "H", 'H'},
        {kMarker + "T", 'T'},
        {kMarker + "{", '{'},
        {kMarker + "D", 'D'},
        {kMarker + "Q", 'Q'},
        {kMarker, std::nullopt},
        {kMarker + "X", std::nullopt},
        {kMarker + "h", std::nullopt},
        {kMarker + "HH", std::nullopt},
        {" " + kMarker + "H", std::nullopt},
        {kMarker + "H ", std::nullopt},
        {QString(kMarker).replace("0011", "0012") + "H", std::nullopt},
        {"Y~Y0011H", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RpsGame::codeOf(c.text), c.code) << c.text.toStdString();
}

TEST(RpsGameCodes, TheMarkerGoesOutAsSingleLatin1Bytes) {
    EXPECT_EQ(SendQueue::EncodeUtf8("/m Bob " + RpsGame::wireMarker() + "T"),
              QByteArray("/m Bob ") + kLatin1Marker + "T");
}

TEST_F(RpsGameTest, InvitationsInBothEncodingsAreTakenFromTheWhisperHandler) {
    for (const QByteArray& marker : {kLatin1Marker, kUtf8Marker}) {
        int shows = 0;
        auto c = QObject::connect(&game(), &RpsGame::showRequested, [&] { ++shows; });
        clearOutput();
        whisper("Bob", marker + "H");
        QObject::disconnect(c);
        EXPECT_EQ(shows, 1) << marker.toHex().toStdString();
        EXPECT_EQ(game().opponent(), "Bob");
        // Consumed: not shown, no command, no script event, no last-seen update.
        EXPECT_TRUE(t->chatView().isEmpty());
        EXPECT_EQ(log, QStringList{"CheckPasswordWhisper Bob " + kMarker + "H"});
        EXPECT_TRUE(queue.queued.isEmpty());
        const std::vector<ViewLine> expected = {
            {"You have been invited to play Rock, Paper, Scissors by[Bob]", Color::White},
            {"Starting new game...", Color::White}};
        EXPECT_EQ(takeView(), expected);
        game().endGame();
    }
}

TEST_F(RpsGameTest, NearMissesAreOrdinaryWhispers) {
    const QByteArray texts[] = {kLatin1Marker, kUtf8Marker + "X", kLatin1Marker + "HH",
                                kLatin1Marker + "t", "x" + kUtf8Marker + "H"};
    for (const QByteArray& text : texts) {
        clearOutput();
        whisper("Eve", text);
        EXPECT_EQ(game().opponent(), "") << text.toHex().toStdString();
        EXPECT_FALSE(game().isOpen());
        EXPECT_TRUE(t->chatView().plainText().contains("<From Eve>")) << text.toHex().toStdString();
        EXPECT_EQ(log.filter("script Event_WhisperFromUser|Eve|0|").size(), 1)
            << log.join(" / ").toStdString();
    }
}

TEST_F(RpsGameTest, OutsideFullModeAnInvitationIsAnOrdinaryWhisper) {
    t->settings().CommandMode = 1;
    int shows = 0;
    QObject::connect(&game(), &RpsGame::showRequested, [&] { ++shows; });
    whisper("Bob", kLatin1Marker + "H");
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(game().isOpen());
    EXPECT_TRUE(t->chatView().plainText().contains("<From Bob>"));
    EXPECT_TRUE(t->chatView().plainText().contains(kMarker + "H"));
}

TEST_F(RpsGameTest, EveryPairOfMovesGivesItsResultAndANewGame) {
    struct Case {
        QByteArray theirs;
        Move mine;
        ViewLine result;
    };
    const Case cases[] = {
        {"T", Move::Rock, {"Your opponent played rock. You tie.", Color::Yellow}},
        {"T", Move::Paper, {"Your opponent played rock. Paper beats Rock. You Win!", Color::Green}},
        {"T", Move::Scissors,
         {"Your opponent played rock. Rock beats Scissors. You Lose.", Color::Red}},
        {"{", Move::Paper, {"Your opponent played Paper. You tie.", Color::Yellow}},
        {"{", Move::Rock, {"Your opponent played Paper. Paper beats Rock. You Lose.", Color::Red}},
        {"{", Move::Scissors,
         {"Your opponent played Paper. Scissors beats Paper. You Win!", Color::Green}},
        {"D", Move::Scissors, {"Your opponent played Scissors. You tie.", Color::Yellow}},
        {"D", Move::Rock,
         {"Your opponent played Scissors. Rock beats Scissors. You Win.", Color::Green}},
        {"D", Move::Paper,
         {"Your opponent played Scissors. Scissors beats Paper. You Lose!", Color::Red}},
    };
    game().setOpponent("Bob");
    game().invite();
    EXPECT_EQ(sent(), QStringList{"/m Bob " + RpsGame::wireMarker() + "H"});
    const std::vector<ViewLine> invited = {{"Inviting Bob", Color::Cyan},
                                           {"Starting new game...", Color::White}};
    EXPECT_EQ(takeView(), invited);
    for (const Case& c : cases) {
        // Their move first: nothing shows until the owner has played too.
        whisper("bob", kLatin1Marker + c.theirs);
        t.timers().advance(1000);
        EXPECT_TRUE(takeView().empty());
        EXPECT_TRUE(game().theyPlayed());
        game().play(c.mine);
        EXPECT_FALSE(game().movesEnabled());
        const QChar code = c.mine == Move::Rock ? 'T' : c.mine == Move::Paper ? '{' : 'D';
        EXPECT_EQ(sent(), QStringList{"/m Bob " + RpsGame::wireMarker() + code});
        t.timers().advance(RpsGame::kResultsIntervalMs);
        const std::vector<ViewLine> expected = {
            {"You played " + RpsGame::moveName(c.mine), Color::Cyan},
            c.result,
            {"Starting new game...", Color::White}};
        EXPECT_EQ(takeView(), expected) << c.theirs.toStdString();
        EXPECT_TRUE(game().movesEnabled());
        EXPECT_FALSE(game().youPlayed());
        EXPECT_FALSE(game().theyPlayed());
    }
    EXPECT_TRUE(t->chatView().isEmpty()); // no move ever reached the chat view
}

TEST_F(RpsGameTest, OnlyTheOpponentMovesOrQuitsAndAnInvitationReplacesThem) {
    game().setOpponent("Bob");
    game().invite();
    game().play(Move::Rock);
    takeView();
    sent();
    whisper("Eve", kLatin1Marker + "D"); // not the opponent: changes nothing
    whisper("Eve", kLatin1Marker + "Q");
    t.timers().advance(1000);
    EXPECT_FALSE(game().theyPlayed());
    EXPECT_EQ(game().opponent(), "Bob");
    EXPECT_TRUE(takeView().empty());
    EXPECT_TRUE(t->chatView().isEmpty());

    // Eve's invitation: she is the opponent now, and Bob's game is over.
    whisper("Eve", kUtf8Marker + "H");
    EXPECT_EQ(game().opponent(), "Eve");
    EXPECT_TRUE(game().movesEnabled());
    EXPECT_FALSE(game().youPlayed());
    whisper("Bob", kLatin1Marker + "D");
    EXPECT_FALSE(game().theyPlayed());
    takeView();

    whisper("EVE", kLatin1Marker + "Q");
    const std::vector<ViewLine> quit = {{"Opponent Quit.", Color::White}};
    EXPECT_EQ(takeView(), quit);
    EXPECT_EQ(game().opponent(), "");
    EXPECT_TRUE(sent().isEmpty());
    // Playing without an opponent sends nothing.
    game().play(Move::Paper);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(RpsGameTest, EndGameTellsTheOpponentAndReopeningStartsClear) {
    game().setOpponent("Bob");
    game().invite();
    game().play(Move::Scissors);
    whisper("Bob", kLatin1Marker + "T");
    sent();
    int closes = 0;
    QObject::connect(&game(), &RpsGame::closeRequested, [&] { ++closes; });
    game().endGame();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(sent(), QStringList{"/m Bob " + RpsGame::wireMarker() + "Q"});
    t.timers().advance(1000);
    game().open();
    EXPECT_FALSE(game().youPlayed());
    EXPECT_FALSE(game().theyPlayed());
    EXPECT_TRUE(takeView().empty());
    // Without an opponent, ending sends nothing.
    game().endGame();
    EXPECT_TRUE(sent().isEmpty());
}

} // namespace
