#include "ui/rpswindow.h"

#include "game/rpsgame.h"
#include "ui/chatview.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RpsWindow::RpsWindow(RpsGame& game, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_game(game) {
    setObjectName(QStringLiteral("frmRPS"));
    setWindowTitle(QStringLiteral("Rock, Paper, Scissors!"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Currently Playing"), this));
    m_opponent = new QLineEdit(this);
    m_opponent->setMaxLength(30);
    left->addWidget(m_opponent);
    m_invite = new QPushButton(QStringLiteral("Invite"), this);
    m_rock = new QPushButton(QStringLiteral("Rock"), this);
    m_paper = new QPushButton(QStringLiteral("Paper"), this);
    m_scissors = new QPushButton(QStringLiteral("Scissors"), this);
    m_end = new QPushButton(QStringLiteral("End Game"), this);
    for (QPushButton* b : {m_invite, m_rock, m_paper, m_scissors, m_end})
        left->addWidget(b);
    left->addStretch();

    m_view = new ChatView(game.view(), this);
    m_view->setMinimumSize(330, 230);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_view, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    using Move = RpsGame::Move;
    connect(m_opponent, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_game.setOpponent(text); });
    connect(m_invite, &QPushButton::clicked, this, [this] { m_game.invite(); });
    connect(m_rock, &QPushButton::clicked, this, [this] { m_game.play(Move::Rock); });
    connect(m_paper, &QPushButton::clicked, this, [this] { m_game.play(Move::Paper); });
    connect(m_scissors, &QPushButton::clicked, this, [this] { m_game.play(Move::Scissors); });
    connect(m_end, &QPushButton::clicked, this, [this] { m_game.endGame(); });
    connect(&m_game, &RpsGame::stateChanged, this, &RpsWindow::refresh);
    connect(&m_game, &RpsGame::showRequested, this, &RpsWindow::openWindow);
    connect(&m_game, &RpsGame::closeRequested, this, [this] {
        m_closingFromGame = true;
        close();
        m_closingFromGame = false;
    });
    refresh();
}

void RpsWindow::openWindow() {
    m_game.open();
    refresh();
    show();
    raise();
    activateWindow();
}

void RpsWindow::closeEvent(QCloseEvent* event) {
    // Closing by the title bar ends the game as "End Game" does.
    if (!m_closingFromGame && m_game.isOpen())
        m_game.endGame();
    event->accept();
}

void RpsWindow::refresh() {
    if (m_opponent->text() != m_game.opponent())
        m_opponent->setText(m_game.opponent());
    const bool moves = m_game.movesEnabled();
    for (QPushButton* b : {m_rock, m_paper, m_scissors})
        b->setEnabled(moves);
}
