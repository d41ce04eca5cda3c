/*
 * Tests the main window as a user meets it: typing and pasting in the send box, shrinking to the
 * menu bar, going to the tray, and the window's own keys. WindowFixture holds the bot and builds
 * the window on demand, so a test can change the bot or the tray answer first; sent lines end up
 * in `sent`. The last two tests use a ChatView without a window. The view takes up the model's
 * changes on flush(), so they flush before they compare.
 */
#include "ui/mainwindow.h"
#include "core/news.h"
#include "support/fakeports.h"
#include "support/testbot.h"
#include "ui/chatview.h"
#include "ui/sendboxwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

struct WindowFixture {
    TestBot t;
    RecordingShell shell;
    FakeHttpFetch http;
    News news{t.bot(), http};
    QStringList sent;
    // Read through a callback that captures the fixture, so the window sees the current value
    // whenever it asks. A test that wants no tray sets it before make().
    bool trayShown = true; // whether the desktop has a tray
    std::unique_ptr<MainWindow> window;

    WindowFixture() {
        t->setTypedLineHandler([this](const QString& line) { sent << line; });
    }
    MainWindow& make() {
        // A second call replaces the window: the new one is constructed first, then the old one is
        // destroyed and references to it are dead.
        window = std::make_unique<MainWindow>(
            t.bot(), UiPorts{&shell, &news, nullptr, QCoreApplication::applicationFilePath(),
                             [this] { return trayShown; }});
        window->show();
        return *window;
    }
    QLineEdit* input() { return window->sendBox()->lineEdit(); }
    // Sends real key events and ends with Return, so the text passes through the same handling as
    // a user's typing.
    void type(const QString& text) {
        QTest::keyClicks(input(), text);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    QStringList historyItems() {
        QStringList items;
        for (int i = 0; i < window->sendBox()->count(); ++i)
            items << window->sendBox()->itemText(i);
        return items;
    }
};

TEST(MainWindow, SendBoxSendsAndKeepsSevenLinesNewestFirst) {
    WindowFixture f;
    f.make();
    for (int i = 1; i <= 8; ++i)
        f.type("line " + QString::number(i));
    EXPECT_EQ(f.sent.size(), 8);
    EXPECT_EQ(f.sent.last(), "line 8");
    EXPECT_EQ(f.historyItems(),
              (QStringList{"line 8", "line 7", "line 6", "line 5", "line 4", "line 3", "line 2"}));
    EXPECT_TRUE(f.input()->text().isEmpty());
}

TEST(MainWindow, ReplyShortcutAfterAWhisper) {
    WindowFixture f;
    f.make();
    QTest::keyClicks(f.input(), "/r ");
    EXPECT_EQ(f.input()->text(), "/r "); // nobody whispered yet
    // The unexpanded "/r " has to go, or the next one would not stand at the start of the line.
    f.input()->clear();
    f.t->setLastWhisperer("Bob");
    QTest::keyClicks(f.input(), "/r ");
    EXPECT_EQ(f.input()->text(), "/w Bob ");
    // "/w Bob " is 2 + 1 + 3 + 1 = 7 characters, so the caret is at the end and the message can be
    // typed straight on.
    EXPECT_EQ(f.input()->cursorPosition(), 7);
    QTest::keyClicks(f.input(), "hi");
    QTest::keyClick(f.input(), Qt::Key_Return);
    EXPECT_EQ(f.sent, QStringList{"/w Bob hi"});
}

TEST(MainWindow, PasteOfThreeLinesSendsTwoAndKeepsTheThird) {
    WindowFixture f;
    f.make();
    // Only text followed by a line break is sent: "a" and "b" go out in order, and "c", which has
    // none, waits in the box.
    QApplication::clipboard()->setText("a\r\nb\r\nc");
    QTest::keyClick(f.input(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.sent, (QStringList{"a", "b"}));
    EXPECT_EQ(f.input()->text(), "c");
    EXPECT_EQ(f.historyItems(), (QStringList{"b", "a"}));
    // One line without a break is pasted as usual, where the caret is.
    QApplication::clipboard()->setText("d");
    QTest::keyClick(f.input(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.input()->text(), "cd");
    EXPECT_EQ(f.sent.size(), 2);
}

TEST(MainWindow, ChatWindowOffShrinksToTheMenuBar) {
    WindowFixture f;
    MainWindow& w = f.make();
    // Gives the chat something to lose, so that the checks for an empty model and an empty view
    // mean something.
    f.t->AddChat("hello", Color::White);
    // Kept to show that switching the chat on again restores the very same height.
    const int fullHeight = w.height();
    w.chatGuiAction()->trigger();
    EXPECT_FALSE(f.t->settings().ChatWindow);
    EXPECT_EQ(w.chatGuiAction()->text(), "Enable Chat &GUI");
    EXPECT_FALSE(w.centralWidget()->isVisible());
    EXPECT_LE(w.height(), w.menuBar()->sizeHint().height());
    EXPECT_TRUE(f.t->chatView().isEmpty());
    // The model is already empty here; the flush carries that over to the view.
    w.chatView()->flush();
    EXPECT_TRUE(w.chatView()->toPlainText().isEmpty());

    w.chatGuiAction()->trigger();
    EXPECT_TRUE(f.t->settings().ChatWindow);
    EXPECT_EQ(w.chatGuiAction()->text(), "Disable Chat &GUI");
    EXPECT_TRUE(w.centralWidget()->isVisible());
    EXPECT_EQ(w.height(), fullHeight);
}

TEST(MainWindow, SettingsFileTurningTheChatOffIsFollowed) {
    WindowFixture f;
    MainWindow& w = f.make();
    f.t.writeFile("settings.ini", "[Options]\r\nChatWindow=False\r\n");
    // Only the file is read here; the window has to notice the changed setting by itself.
    f.t->settingsFile().LoadSettings();
    EXPECT_FALSE(w.centralWidget()->isVisible());
    EXPECT_EQ(w.chatGuiAction()->text(), "Enable Chat &GUI");
}

TEST(MainWindow, MinimisingGoesToTheTrayWithTheTitleCut) {
    WindowFixture f;
    MainWindow& w = f.make();
    const QString title = WindowText::connectedTitle("RATS", "AccountName",
                                                     "useast.battle.net (a long gateway name)");
    // Guards the test data: a title of 63 characters or fewer would never be cut, and the tooltip
    // check below would prove nothing.
    ASSERT_GT(title.size(), 63);
    f.t->windowText().setTitle(title);
    EXPECT_EQ(w.windowTitle(), title);
    w.showMaximized();
    // Adds the minimized flag to the maximized one instead of replacing it, so the window can come
    // back maximized.
    w.setWindowState(w.windowState() | Qt::WindowMinimized);
    // Hiding may take a turn of the event loop, hence a wait of up to two seconds instead of an
    // immediate check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
    EXPECT_TRUE(w.trayIcon()->isVisible());
    EXPECT_EQ(w.trayIcon()->toolTip(), title.left(63));
    // A new title while in the tray updates the tooltip too.
    f.t->windowText().setTitle("Tarrow - (Disconnected)");
    EXPECT_EQ(w.trayIcon()->toolTip(), "Tarrow - (Disconnected)");

    // Emitted by hand in place of a click on the icon, which would need a real desktop tray.
    emit w.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.trayIcon()->isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized); // back as it was
}

TEST(MainWindow, WithoutATrayMinimisingKeepsTheWindowReachable) {
    WindowFixture f;
    f.trayShown = false;
    MainWindow& w = f.make();
    w.setWindowState(Qt::WindowMinimized);
    // The check is that nothing happens, so there is no condition to wait for. The pause gives a
    // delayed hide the chance to show itself.
    QTest::qWait(20);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.trayIcon()->isVisible());
    // The hide key cannot hide it either, with no keyboard polling and no tray.
    f.t->profile().HideKey = u'5';
    // Back to normal first, so that the hide key is tried on a window that is really on screen.
    w.showNormal();
    QTest::keyClick(f.input(), Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.isVisible());
}

TEST(MainWindow, TrayMenuOffersItsEntries) {
    WindowFixture f;
    MainWindow& w = f.make();
    EXPECT_EQ(menuTexts(w.trayMenu()), (QStringList{"(Re)Connect", "Disconnect", "Restore",
                                                    "Hide Bot(Ctrl+Shift+#)", "Exit"}));
    EXPECT_EQ(menuTexts(w.botMenu()),
              (QStringList{"&Connect", "&Disconnect", "Load Instance", "&Quit"}));
}

TEST(MainWindow, MenusOfferOnlyWhatExists) {
    WindowFixture f;
    MainWindow& w = f.make();
    // The script host registers its reload, so the running bot offers it; an operation
    // nobody registers has no entry.
    EXPECT_TRUE(menuTexts(w.settingsMenu()).contains("Reload &Script Files"));
    // The operation is withdrawn before the second window is made, and the check reads that
    // window's menu. `w` refers to the destroyed first one from here on.
    f.t->actions().remove(BotAction::ReloadScripts);
    MainWindow& again = f.make();
    EXPECT_FALSE(menuTexts(again.settingsMenu()).contains("Reload &Script Files"));
}

TEST(MainWindow, LoadInstanceAndEditFilesGoToTheShell) {
    WindowFixture f;
    MainWindow& w = f.make();
    for (QAction* a : w.botMenu()->actions())
        if (a->text() == "Load Instance") a->trigger();
    ASSERT_EQ(f.shell.started.size(), 1u);
    // The new instance is pointed at this bot's own directory.
    EXPECT_EQ(f.shell.started[0].arguments, (QStringList{"--dir", f.t.dir()}));
    QMenu* files = nullptr;
    // The loop does not stop at a match, so the last entry with a submenu wins. A further submenu
    // placed after Edit Files would be picked instead.
    for (QAction* a : w.settingsMenu()->actions())
        if (a->menu()) files = a->menu();
    ASSERT_NE(files, nullptr);
    for (QAction* a : files->actions())
        if (a->text() == "Edit Access.ini") a->trigger();
    ASSERT_EQ(f.shell.opened.size(), 1u);
    EXPECT_EQ(f.shell.opened[0], QUrl::fromLocalFile(f.t.path("Access.ini")));
}

TEST(MainWindow, KeysOfTheWindow) {
    WindowFixture f;
    MainWindow& w = f.make();
    std::vector<std::pair<int, int>> scriptKeys;
    f.t->setKeyPressedHandler([&](int key, int shift) { scriptKeys.emplace_back(key, shift); });
    int loads = 0;
    // Set while the window already exists, and Ctrl+S still has to reach it.
    f.t->actions().set(BotAction::LoadScripts, [&] { ++loads; });

    QTest::keyClick(f.input(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(f.t.chatLines().last().endsWith("-- Join/Leave Messages Disabled --"));
    // Pressed twice because the key is a toggle: the first press locks the chat, the second
    // releases it.
    QTest::keyClick(f.input(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(f.t->chat().chatLocked());
    QTest::keyClick(f.input(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(f.t->chat().chatLocked());
    QTest::keyClick(f.input(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(f.input()->text().isEmpty()); // none of them typed into the box
    // The scripts see every press once, the Ctrl key's own too.
    const std::vector<std::pair<int, int>> expected{
        {Qt::Key_Control, 2}, {Qt::Key_J, 2}, {Qt::Key_Control, 2}, {Qt::Key_L, 2},
        {Qt::Key_Control, 2}, {Qt::Key_L, 2}, {Qt::Key_Control, 2}, {Qt::Key_S, 2}};
    // Each click with Ctrl yields two presses, the modifier's and the letter's, so four clicks
    // make eight entries. Compared before the hide key is pressed, which would send further keys.
    EXPECT_EQ(scriptKeys, expected);

    // The hide key; without a way to read the keyboard the tray brings the window back.
    f.t->profile().HideKey = u'3';
    QTest::keyClick(f.input(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.t.chatLines().join('\n').contains("Window hidden"));
    EXPECT_TRUE(w.trayIcon()->isVisible());
    w.showWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Window visible"));
}

TEST(MainWindow, TabsAndCaption) {
    WindowFixture f;
    MainWindow& w = f.make();
    EXPECT_EQ(w.captionLabel()->text(), "Tarrow");
    // Before any connection just the first tab shows; the friends tab at index 1 stays hidden
    // until a list arrives.
    EXPECT_TRUE(w.sidePanel()->isTabVisible(0));
    EXPECT_FALSE(w.sidePanel()->isTabVisible(1));
    EXPECT_FALSE(w.sidePanel()->isTabVisible(2));
    EXPECT_EQ(w.channelList()->model()->rowCount(), 0);
    f.t->windowText().setCaption(WindowText::channelCaption("Op Tarrow", 4));
    EXPECT_EQ(w.captionLabel()->text(), "Op Tarrow  [4]");
}

// The view holds what the model holds, line for line, also after the size cap has
// dropped lines that were never shown.
TEST(ChatView, MirrorsTheModelThroughTheSizeCap) {
    TestBot t;
    ChatView view(t->chatView());
    // Flushes first, because the view may lag behind the model until then.
    auto viewText = [&] {
        view.flush();
        return view.toPlainText();
    };
    // The model ends lines with CR LF and the view with LF alone, so the model's text is brought
    // to the view's form.
    auto modelText = [&] { return t->chatView().plainText().replace("\r\n", "\n"); };
    t->AddChat("first", Color::Green);
    EXPECT_EQ(viewText(), modelText());
    for (int i = 0; i < 3000; ++i) {
        // The last argument keeps the line open, so the second piece joins it and every line has
        // two colours.
        t->AddChat("part " + QString::number(i), Color::Yellow, true);
        t->AddChat(" and the rest of line " + QString::number(i), Color::White);
        // Compares at 0, 700, 1400, 2100 and 2800 only. Between those points hundreds of lines
        // pile up unflushed, far more than the cap holds.
        if (i % 700 == 0) {
            EXPECT_EQ(viewText(), modelText());
        }
    }
    EXPECT_EQ(viewText(), modelText());
    // The loop adds well over 100,000 characters, so staying under this bound shows that the view
    // drops old lines as well.
    EXPECT_LT(view.toPlainText().size(), 15100);
    // Colours survive: the last line's stamp is white, its first piece yellow.
    QTextCursor c = view.textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    // The stamp, such as [10:30:15], is 10 characters long. charFormat() describes the character
    // before the cursor, so 12 steps land on the second letter of the yellow piece.
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 12);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0xFF, 0xFF, 0x00));
}

TEST(ChatView, LineEndsAcrossPiecesAndClear) {
    // Remembers between calls that a piece ended in CR, since the LF belonging to it may only come
    // with the next piece.
    bool carry = false;
    EXPECT_EQ(ChatView::toViewText("a\r", &carry), "a");
    EXPECT_TRUE(carry);
    // The held CR and this LF form one line end, so a single break comes out.
    EXPECT_EQ(ChatView::toViewText("\nb", &carry), "\nb");
    EXPECT_EQ(ChatView::toViewText("c\r", &carry), "c");
    // The CR held from "c" is not followed by LF, so it becomes the leading space; the one between
    // d and e becomes a space too.
    EXPECT_EQ(ChatView::toViewText("d\re", &carry), " d e"); // lone CRs keep their place

    TestBot t;
    ChatView view(t->chatView());
    t->AddChat("News: \r\nline one\r\nline two", Color::Yellow);
    view.flush();
    EXPECT_EQ(view.toPlainText(), t->chatView().plainText().replace("\r\n", "\n"));
    // Clearing and adding happen before one flush, so the view has to handle both together and
    // keep nothing of the old text.
    t->chatView().clear();
    t->AddChat("after", Color::White);
    view.flush();
    EXPECT_EQ(view.toPlainText(), "[10:30:15]after");
}

} // namespace
