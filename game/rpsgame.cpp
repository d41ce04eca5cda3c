/*
 * Plays rock-paper-scissors with a remote player through whispers put on the bot's outgoing queue.
 * An invitation, sent or received, opens the game and starts a round; play() sends the owner's
 * move and receive() stores the opponent's, in either order. Neither judges the round: a timer
 * started by open() runs checkResult(), which prints the outcome once both moves are in and begins
 * the next round. Moves and quits count only from the account held in m_opponent.
 */
#include "game/rpsgame.h"

#include "access/outgoingqueueport.h"
#include "core/bot.h"
#include "core/timer.h"

namespace {

const QChar kYen(char16_t(0x00A5));
// The outgoing queue sends a lone low surrogate U+DC80..U+DCFF as the byte of its low
// eight bits.
const QChar kYenByte(char16_t(0xDCA5));

// The move pair is the key that checkResult() looks up; the text has no line break, which is added
// on printing.
struct Result {
    RpsGame::Move theirs;
    RpsGame::Move mine;
    const char* line;
    Rgb color;
};

using M = RpsGame::Move;
// Holds a row for each of the nine pairs of real moves, so a finished round finds exactly one.
// {Rock, Paper} means the opponent played rock and the owner paper: a win, in green. Move::None
// has no row.
const Result kResults[] = {
    {M::Rock, M::Rock, "Your opponent played rock. You tie.", Color::Yellow},
    {M::Rock, M::Paper, "Your opponent played rock. Paper beats Rock. You Win!", Color::Green},
    {M::Rock, M::Scissors, "Your opponent played rock. Rock beats Scissors. You Lose.", Color::Red},
    {M::Paper, M::Paper, "Your opponent played Paper. You tie.", Color::Yellow},
    {M::Paper, M::Rock, "Your opponent played Paper. Paper beats Rock. You Lose.", Color::Red},
    {M::Paper, M::Scissors, "Your opponent played Paper. Scissors beats Paper. You Win!",
     Color::Green},
    {M::Scissors, M::Scissors, "Your opponent played Scissors. You tie.", Color::Yellow},
    {M::Scissors, M::Rock, "Your opponent played Scissors. Rock beats Scissors. You Win.",
     Color::Green},
    {M::Scissors, M::Paper, "Your opponent played Scissors. Scissors beats Paper. You Lose!",
     Color::Red},
};

const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

QString RpsGame::marker() { return QString(kYen) + '~' + kYen + QStringLiteral("0011"); }

QString RpsGame::wireMarker() {
    return QString(kYenByte) + '~' + kYenByte + QStringLiteral("0011");
}

// The length test makes the match exact: the marker is 7 characters, so a game message has 8. The
// marker inside a longer sentence, or followed by an unknown letter, gives nothing, and receive()
// then leaves the whisper to others.
std::optional<QChar> RpsGame::codeOf(const QString& text) {
    static const QString m = marker();
    if (text.size() != m.size() + 1 || !text.startsWith(m))
        return std::nullopt;
    const QChar code = text.back();
    for (QChar known : {kInvite, kRock, kPaper, kScissors, kQuit})
        if (code == known)
            return code;
    return std::nullopt;
}

QString RpsGame::moveName(Move move) {
    switch (move) {
    case Move::Rock: return QStringLiteral("Rock");
    case Move::Paper: return QStringLiteral("Paper");
    case Move::Scissors: return QStringLiteral("Scissors");
    case Move::None: break;
    }
    return {};
}

RpsGame::RpsGame(Bot& bot) : m_bot(bot), m_results(bot.timers().createTimer()) {
    m_results->setInterval(kResultsIntervalMs);
    m_results->setCallback([this] { checkResult(); });
}

RpsGame::~RpsGame() = default;

// Adds no line break of its own, so callers end their text with kLineBreak. The two appends sit in
// one change because they form a single line in two colours.
void RpsGame::AddRPS(const QString& txtOne, Rgb clrOne) {
    m_view.beginChange();
    m_view.append("[" + m_bot.clock().now().toString(QStringLiteral("h:mm:ss AP")) + "] ",
                  Color::White, ChatViewModel::kInitialFontSize);
    m_view.append(txtOne, clrOne, ChatViewModel::kInitialFontSize);
    m_view.endChange();
}

void RpsGame::setOpponent(const QString& name) {
    // receive() ignores case but not blanks, so a padded name would never match the whisperer.
    m_opponent = name.trimmed();
    emit stateChanged();
}

// Does nothing while the game is open, so an invitation arriving mid-game keeps the lines already
// shown.
void RpsGame::open() {
    if (m_open)
        return;
    m_open = true;
    m_view.clear();
    m_myMove = m_theirMove = Move::None;
    m_youPlayed = m_theyPlayed = false;
    m_movesEnabled = true;
    m_results->start();
    emit stateChanged();
}

void RpsGame::send(QChar code) {
    m_bot.queuePort().queueAdd("/m " + m_opponent + ' ' + wireMarker() + code, 1);
}

void RpsGame::newGame() {
    m_movesEnabled = true;
    m_myMove = m_theirMove = Move::None;
    m_youPlayed = m_theyPlayed = false;
    AddRPS("Starting new game..." + kLineBreak, Color::White);
    emit stateChanged();
}

void RpsGame::invite() {
    // Comes before the name check because opening clears the view and would wipe the hint printed
    // below.
    open();
    // A whisper goes to one account: a name with a blank would send the rest as text.
    if (m_opponent.isEmpty() || m_opponent.contains(QLatin1Char(' '))) {
        AddRPS("Type the account name of your opponent first." + kLineBreak, Color::Orange);
        return;
    }
    send(kInvite);
    AddRPS("Inviting " + m_opponent + kLineBreak, Color::Cyan);
    newGame();
}

// Allows one move a round: the move buttons stay off until newGame() turns them on again.
void RpsGame::play(Move move) {
    if (move == Move::None || !m_movesEnabled)
        return;
    if (m_opponent.isEmpty()) {
        AddRPS("Type the account name of your opponent first." + kLineBreak, Color::Orange);
        return;
    }
    send(move == Move::Rock ? kRock : move == Move::Paper ? kPaper : kScissors);
    m_myMove = move;
    m_movesEnabled = false;
    AddRPS("You played " + moveName(move) + kLineBreak, Color::Cyan);
    m_youPlayed = true;
    emit stateChanged();
}

void RpsGame::endGame() {
    // The whisper is addressed with m_opponent, so it must be queued before the name is cleared.
    if (!m_opponent.isEmpty())
        send(kQuit);
    m_opponent.clear();
    m_open = false;
    m_results->stop();
    emit stateChanged();
    emit closeRequested();
}

// Returns true even for a game message that is ignored, such as a move from a stranger, so that
// the raw code is not treated as talk.
bool RpsGame::receive(const QString& whisperer, const QString& text) {
    const auto code = codeOf(text);
    if (!code)
        return false;
    const bool fromOpponent =
        !m_opponent.isEmpty() && whisperer.compare(m_opponent, Qt::CaseInsensitive) == 0;
    if (*code == kInvite) {
        open();
        emit showRequested();
        // The inviter replaces whatever opponent was set; newGame() below then announces the
        // change through stateChanged().
        m_opponent = whisperer;
        AddRPS("You have been invited to play Rock, Paper, Scissors by[" + whisperer + "]" +
                   kLineBreak,
               Color::White);
        // Moves of an earlier game (or opponent) must not count against the new one.
        newGame();
    } else if (*code == kQuit) {
        if (!fromOpponent)
            return true;
        AddRPS("Opponent Quit." + kLineBreak, Color::White);
        // The game stays open, but play() refuses to send until there is a new opponent.
        m_opponent.clear();
        emit stateChanged();
    } else if (fromOpponent) {
        // Not printed: the owner must not see it before playing.
        m_theirMove = *code == kRock ? Move::Rock : *code == kPaper ? Move::Paper : Move::Scissors;
        m_theyPlayed = true;
        emit stateChanged();
    }
    return true;
}

void RpsGame::checkResult() {
    if (!m_youPlayed || !m_theyPlayed)
        return;
    for (const Result& r : kResults) {
        if (r.theirs == m_theirMove && r.mine == m_myMove) {
            AddRPS(QString::fromLatin1(r.line) + kLineBreak, r.color);
            // Clears both played flags, so the next timer step does not print the same result
            // again.
            newGame();
            return;
        }
    }
}
