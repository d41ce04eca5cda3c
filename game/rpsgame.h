#pragma once

#include "core/chatviewmodel.h"
#include "core/colors.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Bot;
class Timer;

// Rock-paper-scissors with another bot's owner, played through whispers: each message
// is the marker followed by one code letter. The game lives here, with its own view of
// coloured lines; the game window renders it and forwards its buttons.
class RpsGame : public QObject {
    Q_OBJECT
public:
    enum class Move { None, Rock, Paper, Scissors };

    // The codes: an invitation, the three moves, quitting.
    static constexpr QChar kInvite = QLatin1Char('H');
    static constexpr QChar kRock = QLatin1Char('T');
    static constexpr QChar kPaper = QLatin1Char('{');
    static constexpr QChar kScissors = QLatin1Char('D');
    static constexpr QChar kQuit = QLatin1Char('Q');
    static constexpr int kResultsIntervalMs = 200;

    // The marker as read: yen sign, tilde, yen sign, "0011". Received text has already
    // been decoded, so the one-byte Latin-1 form and the UTF-8 form both read like this.
    static QString marker();
    // The marker as sent: each yen sign a single byte 0xA5, as other bots of this kind
    // send it (a lone low surrogate U+DCA5 is the outgoing queue's way of naming a raw
    // byte).
    static QString wireMarker();
    // The code letter of a game message (the whole text the marker and one code), else
    // nothing.
    static std::optional<QChar> codeOf(const QString& text);

    explicit RpsGame(Bot& bot);
    ~RpsGame() override;

    // A received whisper; true when it was a game message (it is then consumed).
    bool receive(const QString& whisperer, const QString& text);

    // The owner's buttons.
    void invite();
    void play(Move move);
    // "End Game" and closing the window: tells the opponent, forgets the game.
    void endGame();
    // The window was opened: a fresh view, nothing played.
    void open();

    // The name in the "Currently Playing" box.
    const QString& opponent() const { return m_opponent; }
    void setOpponent(const QString& name);

    bool movesEnabled() const { return m_movesEnabled; }
    Move myMove() const { return m_myMove; }
    Move theirMove() const { return m_theirMove; }
    bool youPlayed() const { return m_youPlayed; }
    bool theyPlayed() const { return m_theyPlayed; }
    bool isOpen() const { return m_open; }

    ChatViewModel& view() { return m_view; }
    // The results timer's step: prints the result once both moves are in.
    void checkResult();

    // AddRPS: a time-stamped line of the game view.
    void AddRPS(const QString& txtOne, Rgb clrOne);

    static QString moveName(Move move);

signals:
    // An invitation arrived: the window should show.
    void showRequested();
    // The opponent, the buttons or the moves changed.
    void stateChanged();
    // "End Game": the window closes.
    void closeRequested();

private:
    void newGame();
    void send(QChar code);

    Bot& m_bot;
    ChatViewModel m_view;
    std::unique_ptr<Timer> m_results;
    QString m_opponent;
    Move m_myMove = Move::None;
    Move m_theirMove = Move::None;
    bool m_youPlayed = false;
    bool m_theyPlayed = false;
    bool m_movesEnabled = true;
    bool m_open = false;
};
