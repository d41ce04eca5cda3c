/*
 * Runs the friends tab inside a real main window, with the bot fed raw friend-list bytes instead
 * of a server. Data goes from the friends list to the model the view shows; actions come back
 * through three outlets: the send box, the typed-line handler and the fake queue. Each test starts
 * from the same two friends, Bob in row 0 and Ann in row 1.
 */
#include "ui/friendstab.h"

#include "core/news.h"
#include "social/friendslist.h"
#include "social/friendsmodel.h"
#include "support/fakeports.h"
#include "support/fakequeue.h"
#include "support/testbot.h"
#include "ui/mainwindow.h"
#include "ui/sendboxwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One list entry: both texts end in a zero byte, while the product has no terminator and so must
// be exactly four bytes long.
QByteArray friendEntry(const QByteArray& name, int status, int location, const QByteArray& product,
                       const QByteArray& where) {
    return name + '\0' + char(status) + char(location) + product + where + '\0';
}

struct FriendsTabFixture : ::testing::Test {
    TestBot t;
    RecordingShell shell;
    FakeHttpFetch http;
    News news{t.bot(), http};
    FakeQueue queue;
    QStringList typed;
    // Declared last so that it is destroyed first, while the bot, shell and news it was given
    // still exist.
    std::unique_ptr<MainWindow> window;

    FriendsTabFixture() {
        t->setTypedLineHandler([this](const QString& line) { typed << line; });
        t->setQueuePort(&queue);
        window = std::make_unique<MainWindow>(
            t.bot(), UiPorts{&shell, &news, nullptr, QCoreApplication::applicationFilePath(),
                             [] { return true; }});
        window->show();
    }
    // Bob online in a channel, Ann offline.
    void listTwo() {
        // QByteArray(1, 2) is a single byte of value 2, the number of entries that follow.
        t->friendsList().onFriendsList(QByteArray(1, 2) +
                                       friendEntry("Bob", 1, 2, "RATS", "Op Bob") +
                                       friendEntry("Ann", 0, 0, QByteArray(4, '\0'), ""));
    }
    QAbstractItemModel* model() { return window->friendsList()->model(); }
    QMenu* menu(int row) { return window->friendsTab()->menuFor(row, window.get()); }
    void trigger(QMenu* m, const QString& text) {
        for (QAction* a : m->actions())
            if (a->text() == text) return a->trigger();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

} // namespace

TEST_F(FriendsTabFixture, ListShowsTheTabAndItsRowsAndADisconnectHidesIt) {
    window->setTabShown(1, false);
    // Starting on another tab makes the jump to tab 0 visible; from tab 0 the check below would
    // pass without any switch.
    window->sidePanel()->setCurrentIndex(2);
    listTwo();
    EXPECT_TRUE(window->sidePanel()->isTabVisible(1));
    EXPECT_EQ(window->sidePanel()->currentIndex(), 0); // the tab had been hidden
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->index(0, 0).data().toString(), "Bob");
    EXPECT_EQ(model()->index(0, 0).data(Qt::ToolTipRole).toString(),
              "Bob (Mutual): is using StarCraft in channel Op Bob.");
    EXPECT_TRUE(model()->index(0, 0).data(FriendsModel::OnlineRole).toBool());
    EXPECT_FALSE(model()->index(1, 0).data(FriendsModel::OnlineRole).toBool());
    EXPECT_FALSE(model()->index(0, 0).data(Qt::DecorationRole).isNull());

    t->friendsList().clearView();
    EXPECT_FALSE(window->sidePanel()->isTabVisible(1));
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(FriendsTabFixture, MenuEntriesActOnTheFriend) {
    listTwo();
    std::unique_ptr<QMenu> m(menu(0));
    ASSERT_TRUE(m);
    QStringList texts;
    for (const QAction* a : m->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Whisper", "Whois", "Refresh User", "Promote Friend",
                                  "Remove User", "Refresh All"}));
    // Text already in the box has to survive: Whisper puts "/w Bob " in front of it.
    window->sendBox()->lineEdit()->setText("hello");
    trigger(m.get(), "Whisper");
    EXPECT_EQ(window->sendBox()->lineEdit()->text(), "/w Bob hello");
    trigger(m.get(), "Whois");
    EXPECT_EQ(typed, QStringList{"/whois Bob"});
    trigger(m.get(), "Promote Friend");
    trigger(m.get(), "Remove User");
    EXPECT_EQ(queue.queued, (QList<FakeQueue::Entry>{{"/f p Bob", 1}, {"/f r Bob", 1}}));
    // Row 5 is past the two listed friends, which gives no menu rather than an empty one.
    EXPECT_EQ(menu(5), nullptr);
}

TEST_F(FriendsTabFixture, DoubleClickAppendsTheNameAndUpdatesCopyTheLocation) {
    listTwo();
    window->sendBox()->lineEdit()->setText("hi ");
    emit window->friendsList()->doubleClicked(model()->index(1, 0));
    EXPECT_EQ(window->sendBox()->lineEdit()->text(), "hi Ann");

    // Switched on only after the list has arrived, so the copied text can only come from the
    // update.
    t->settings().CopyFriendLocation = true;
    // An update names no friend. It starts with the zero-based row, so 1 means Ann, and carries
    // two bytes, the product and the place.
    t->friendsList().onFriendsUpdate(QByteArray(1, 1) + char(3) + char(3) + "PX3W" + "Ladder game" +
                                     '\0');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ladder game");
    EXPECT_EQ(model()->index(1, 0).data(Qt::ToolTipRole).toString(),
              "Ann (Online): is using WarCraft III: Frozen Throne in the public game Ladder game.");
}
