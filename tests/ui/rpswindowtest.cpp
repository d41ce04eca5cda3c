#include "ui/mainwindow.h"

#include "core/news.h"
#include "game/rpsgame.h"
#include "support/fakeports.h"
#include "support/fakequeue.h"
#include "support/testbot.h"
#include "ui/rpswindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RpsWindowFixture {
    FakeQueue queue;
    TestBot t;
    RecordingShell shell;
    FakeHttpFetch http;
    News news{t.bot(), http};
    std::unique_ptr<MainWindow> window;

    RpsWindowFixture() {
        t->setQueuePort(&queue);
        window = std::make_unique<MainWindow>(
            t.bot(), UiPorts{&shell, &news, nullptr, QString(), [] { return false; }});
        window->show();
    }
    QAction* menuEntry() {
        for (QAction* a : window->helpMenu()->actions())
            if (a->text() == "Rock Paper Scissors!") return a;
        return nullptr;
    }
    RpsWindow& rps() { return *window->rpsWindow(); }
};

TEST(RpsWindow, OpensFromTheHelpMenuAndForwardsItsButtons) {
    RpsWindowFixture f;
    QAction* entry = f.menuEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(f.rps().isVisible());
    entry->trigger();
    ASSERT_TRUE(f.rps().isVisible());
    EXPECT_EQ(f.rps().windowTitle(), "Rock, Paper, Scissors!");
    EXPECT_EQ(f.rps().objectName(), "frmRPS");
    EXPECT_EQ(f.rps().minimumSize(), f.rps().maximumSize()); // not resizable

    QTest::keyClicks(f.rps().opponentBox(), "Bob");
    QTest::mouseClick(f.rps().inviteButton(), Qt::LeftButton);
    QTest::mouseClick(f.rps().rockButton(), Qt::LeftButton);
    const QString wire = RpsGame::wireMarker();
    EXPECT_EQ(f.queue.lines(), (QStringList{"/m Bob " + wire + "H", "/m Bob " + wire + "T"}));
    for (QPushButton* b : {f.rps().rockButton(), f.rps().paperButton(), f.rps().scissorsButton()})
        EXPECT_FALSE(b->isEnabled());

    // Closing by the title bar ends the game as "End Game" does.
    f.queue.queued.clear();
    f.rps().close();
    EXPECT_EQ(f.queue.lines(), QStringList{"/m Bob " + wire + "Q"});
    EXPECT_FALSE(f.t->rps().isOpen());
}

TEST(RpsWindow, AnInvitationOpensItWithTheInviterAsOpponent) {
    RpsWindowFixture f;
    ASSERT_TRUE(f.t->rps().receive("Bob", RpsGame::marker() + "H"));
    ASSERT_TRUE(f.rps().isVisible());
    EXPECT_EQ(f.rps().opponentBox()->text(), "Bob");
    EXPECT_TRUE(f.rps().rockButton()->isEnabled());
    QTest::mouseClick(f.rps().endButton(), Qt::LeftButton);
    EXPECT_FALSE(f.rps().isVisible());
    EXPECT_EQ(f.queue.lines(), QStringList{"/m Bob " + RpsGame::wireMarker() + "Q"});
    EXPECT_EQ(f.rps().opponentBox()->text(), "");
}

} // namespace
