#pragma once

#include <QWidget>

class ChatView;
class QLineEdit;
class QPushButton;
class RpsGame;

// frmRPS, the rock-paper-scissors window: the opponent box, the buttons and the game
// view. It shows the game's state and forwards the buttons; the game does the rest.
class RpsWindow : public QWidget {
    Q_OBJECT
public:
    explicit RpsWindow(RpsGame& game, QWidget* parent = nullptr);

    // Opens the window (a fresh game view) and brings it to the front.
    void openWindow();

    QLineEdit* opponentBox() const { return m_opponent; }
    QPushButton* inviteButton() const { return m_invite; }
    QPushButton* rockButton() const { return m_rock; }
    QPushButton* paperButton() const { return m_paper; }
    QPushButton* scissorsButton() const { return m_scissors; }
    QPushButton* endButton() const { return m_end; }
    ChatView* gameView() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    RpsGame& m_game;
    QLineEdit* m_opponent = nullptr;
    QPushButton* m_invite = nullptr;
    QPushButton* m_rock = nullptr;
    QPushButton* m_paper = nullptr;
    QPushButton* m_scissors = nullptr;
    QPushButton* m_end = nullptr;
    ChatView* m_view = nullptr;
    bool m_closingFromGame = false;
};
