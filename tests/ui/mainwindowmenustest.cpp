/*
 * Checks the main window's menus, shortcuts and dialogs from the outside: an entry is looked up by
 * its exact text, triggered or reached by key, and its effect is read from counters, chat lines,
 * the fake shell or the fake queue. MenusFixture owns the bot and the window, and make() has to
 * run before any menu is touched. Operations that should be counted are registered before that.
 * The last test does without the fixture and takes a bot through logon and logoff against a chat
 * server in the same process.
 */
#include "ui/mainwindow.h"
#include "commands/commanddispatcher.h"

#include "access/userdatabase.h"
#include "core/news.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/fakeports.h"
#include "support/fakequeue.h"
#include "support/loopbackconnection.h"
#include "support/testbot.h"
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "ui/optionsdialog.h"
#include "ui/sendboxwidget.h"
#include "ui/usereditor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

// The menus, keys and tray of the main window: every entry with its key and the
// operation behind it, and F1/F2 against the practice server.

namespace {

// The text must match in full, ampersand included, and the first match wins. A null result means
// there is no such entry.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Null both when the entry is absent and when it exists without a submenu; the menu passed in must
// not be null.
QMenu* submenu(QMenu* menu, const QString& text) {
    QAction* a = entry(menu, text);
    return a ? a->menu() : nullptr;
}

struct MenusFixture {
    TestBot t;
    RecordingShell shell;
    FakeHttpFetch http;
    News news{t.bot(), http};
    std::map<BotAction, int> runs;
    std::unique_ptr<MainWindow> window;

    // Every operation a subsystem may register, counted.
    void registerAll() {
        // The action is captured by value, because the loop variable is gone by the time an
        // operation runs. The counters are reached through `this`, so the fixture has to stay
        // where it was built.
        for (BotAction a : {BotAction::Connect, BotAction::Disconnect, BotAction::LoadScripts,
                            BotAction::ReloadScripts, BotAction::LoadUsers, BotAction::LoadSafelist,
                            BotAction::LoadBanlist})
            t->actions().set(a, [this, a] { ++runs[a]; });
    }
    MainWindow& make() {
        // Started already: no splash comes up to take the activation.
        t->lifecycle().runLoadSequence();
        // On a second call the new window is constructed before the assignment destroys the old
        // one, so for a moment both exist on the same bot. References returned earlier are dead
        // afterwards.
        window = std::make_unique<MainWindow>(
            t.bot(), UiPorts{&shell, &news, nullptr, QString(), [] { return true; }});
        window->show();
        activate();
        return *window;
    }
    // Menu keys reach the active window only.
    void activate() {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QString chat() const { return t.chatLines().join('\n'); }
};

TEST(MainWindowMenus, EveryEntryWithItsKey) {
    MenusFixture f;
    f.registerAll();
    MainWindow& w = f.make();
    QMenu* files = submenu(w.settingsMenu(), "&Edit Files");
    ASSERT_NE(files, nullptr);
    QMenu* sites = submenu(w.helpMenu(), "&Websites");
    ASSERT_NE(sites, nullptr);
    struct Entry {
        QMenu* menu;
        const char* text;
        QKeySequence key;
    };
    // An empty key is checked as well: such an entry must have no shortcut at all, so giving it
    // one later fails here until the table is updated.
    const Entry entries[] = {
        {w.botMenu(), "&Connect", Qt::Key_F1},
        {w.botMenu(), "&Disconnect", Qt::Key_F2},
        {w.botMenu(), "Load Instance", {}},
        {w.botMenu(), "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {w.settingsMenu(), "&Profiles", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {w.settingsMenu(), "&Options", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {w.settingsMenu(), "&Reload All", {}},
        {w.settingsMenu(), "S&ave All", {}},
        {w.settingsMenu(), "Reload &Script Files", {}},
        {files, "Open Bot &Folder", Qt::Key_F3},
        {files, "Edit Shaman.txt", {}},
        {files, "Edit Access.ini", {}},
        {files, "Edit Settings.ini", {}},
        {files, "Edit Ranks.txt", {}},
        {files, "Edit Users.txt", {}},
        {files, "Edit Safelist.txt", {}},
        {files, "Edit Tagbans.txt", {}},
        {files, "Edit Banlist.txt", {}},
        {files, "Reload Settings.ini/Ranks.txt", {}},
        {files, "Reload Users.txt", {}},
        {files, "Reload SafeList.txt", {}},
        {files, "Reload Banlist.txt/Tagbans.txt", {}},
        {files, "Reload Profile", {}},
        {w.windowMenu(), "&User DB", QKeySequence(Qt::CTRL | Qt::Key_U)},
        {w.helpMenu(), "&About", {}},
        {w.helpMenu(), "&ReadMe", {}},
        {w.helpMenu(), "Get &News", {}},
        {w.helpMenu(), "Rock Paper Scissors!", {}},
        {sites, "User's Guide", {}},
        {w.trayMenu(), "(Re)Connect", {}},
        {w.trayMenu(), "Disconnect", {}},
        {w.trayMenu(), "Restore", {}},
        {w.trayMenu(), "Hide Bot(Ctrl+Shift+#)", {}},
        {w.trayMenu(), "Exit", {}},
    };
    for (const Entry& e : entries) {
        // Names the entry in any failure message, since all rows share the same assertions.
        SCOPED_TRACE(e.text);
        QAction* a = entry(e.menu, e.text);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), e.key);
    }
    EXPECT_TRUE(w.windowMenu()->menuAction()->isVisible());
    // The count takes in every action of the submenu, separators too.
    EXPECT_EQ(sites->actions().size(), 3);
    // The menu bar in its order, the chat-view switch standing on its own.
    QStringList bar;
    for (QAction* a : w.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&Bot", "Disable Chat &GUI", "S&ettings", "&Window", "&Help"}));
}

TEST(MainWindowMenus, EntriesRunTheirRegisteredOperations) {
    MenusFixture f;
    f.registerAll();
    MainWindow& w = f.make();
    QMenu* files = submenu(w.settingsMenu(), "&Edit Files");
    struct Case {
        QMenu* menu;
        const char* text;
        BotAction action;
    };
    const Case cases[] = {
        {w.botMenu(), "&Connect", BotAction::Connect},
        {w.botMenu(), "&Disconnect", BotAction::Disconnect},
        {w.trayMenu(), "(Re)Connect", BotAction::Connect},
        {w.trayMenu(), "Disconnect", BotAction::Disconnect},
        {w.settingsMenu(), "Reload &Script Files", BotAction::ReloadScripts},
        {files, "Reload Users.txt", BotAction::LoadUsers},
        {files, "Reload SafeList.txt", BotAction::LoadSafelist},
        {files, "Reload Banlist.txt/Tagbans.txt", BotAction::LoadBanlist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Connect and Disconnect each appear twice, from the bot menu and from the tray, so the
        // count is compared with its value just before the trigger. For the tray's Connect that
        // means going from 1 to 2.
        const int before = f.runs[c.action];
        QAction* a = entry(c.menu, c.text);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(f.runs[c.action], before + 1);
    }
}

TEST(MainWindowMenus, FileOperationsOfTheSettingsMenu) {
    MenusFixture f;
    MainWindow& w = f.make();
    QMenu* files = submenu(w.settingsMenu(), "&Edit Files");
    struct Case {
        QMenu* menu;
        const char* text;
        const char* says;
    };
    // The order matters. The first reload has to find no settings file, Save All then writes one,
    // and the same reload succeeds in the fourth row.
    const Case cases[] = {
        {files, "Reload Settings.ini/Ranks.txt", "No settings file found!"},
        {files, "Reload Profile", "Error: No profile file specified! (Settings > Profiles)"},
        {w.settingsMenu(), "S&ave All", "Bot settings saved!"},
        {files, "Reload Settings.ini/Ranks.txt", "Bot settings loaded!"}, // now there is one
        {w.settingsMenu(), "&Reload All", "Users file loaded (0 users)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a message left by an earlier row could satisfy the check.
        f.t->chatView().clear();
        entry(c.menu, c.text)->trigger();
        EXPECT_TRUE(f.chat().contains(c.says)) << f.chat().toStdString();
    }
    EXPECT_TRUE(QFile::exists(f.t.path("settings.ini")));
    EXPECT_TRUE(QFile::exists(f.t.path("users.txt")));
}

TEST(MainWindowMenus, CtrlOAndCtrlUOpenTheDialogsWithoutBlocking) {
    MenusFixture f;
    MainWindow& w = f.make();
    // The user list is on disk and loaded before the editor opens, so its first cell has a name to
    // show.
    f.t.writeFile("users.txt", "\"Alice\",100,\"\",\"\"\r\n");
    f.t->users().LoadUsers();
    // The dialog does not exist until it is first asked for.
    EXPECT_EQ(w.optionsDialog(), nullptr);
    // The key goes to the line edit, where the focus normally is, to show that the shortcut wins
    // over text input.
    QTest::keyClick(w.sendBox()->lineEdit(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(w.optionsDialog(), nullptr);
    EXPECT_TRUE(w.optionsDialog()->isVisible());
    EXPECT_FALSE(w.optionsDialog()->isModal());
    f.activate(); // the main window's keys work while the dialog stays open
    QTest::keyClick(w.sendBox()->lineEdit(), Qt::Key_U, Qt::ControlModifier);
    ASSERT_NE(w.userEditor(), nullptr);
    EXPECT_TRUE(w.userEditor()->isVisible());
    EXPECT_TRUE(w.optionsDialog()->isVisible());
    // A modal editor would block input to the main window and to the options dialog that is still
    // open beside it.
    EXPECT_FALSE(w.userEditor()->isModal());
    EXPECT_EQ(w.userEditor()->model().cell(0, 0), "Alice");
    // The options dialog's Open Access.ini reaches the window's shell.
    w.optionsDialog()->openAccessButton()->click();
    ASSERT_EQ(f.shell.opened.size(), 1u);
    EXPECT_EQ(f.shell.opened[0], QUrl::fromLocalFile(f.t.path("Access.ini")));
    // The options dialog's Save switching the chat view off shrinks the window at once.
    w.optionsDialog()->optionGroup("ChatWindow")->button(1)->click();
    // The choice takes effect on Save, with no restart and no trigger of the menu action, whose
    // text has to follow too.
    w.optionsDialog()->saveButton()->click();
    EXPECT_FALSE(w.centralWidget()->isVisible());
    EXPECT_EQ(w.chatGuiAction()->text(), "Enable Chat &GUI");
}

TEST(MainWindowMenus, TheDialogsHideWithTheWindowAndCloseWithIt) {
    MenusFixture f;
    MainWindow& w = f.make();
    w.openOptions();
    w.openUserEditor();
    f.t->profile().HideKey = u'3';
    // Ctrl+Shift plus the profile's HideKey hides the window, and its two dialogs must go with it.
    QTest::keyClick(w.sendBox()->lineEdit(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.optionsDialog()->isVisible());
    EXPECT_FALSE(w.userEditor()->isVisible());
    w.showWindow();
    // Both are opened again so that the checks after closing start from visible dialogs; otherwise
    // they would pass on what the hide key had already done.
    w.openOptions();
    w.openUserEditor();
    emit f.t->closing();
    EXPECT_FALSE(w.optionsDialog()->isVisible());
    EXPECT_FALSE(w.userEditor()->isVisible());
}

TEST(MainWindowMenus, ChannelMenuRunsCommandsAndQueuesStatsAndFriendRequests) {
    MenusFixture f;
    FakeQueue queue;
    f.t->setQueuePort(&queue);
    QStringList typed;
    f.t->setTypedLineHandler([&typed](const QString& line) { typed << line; });
    MainWindow& w = f.make();
    // The caller owns the menu. It is declared after the fixture, so it goes before the window
    // that is its parent.
    std::unique_ptr<QMenu> menu(w.channelMenuFor("Kestrel", &w));
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Ban", "Kick", "Squelch", "Unsquelch", "Safelist", "Shitlist",
                                  "Designate", "Op", "Whois", "WC3 Invite", "Whisper", "Stats",
                                  "Add to Friends List", "Profile"}));
    // Ban and WC3 Invite go through the handler for typed lines, as if the user had entered the
    // command, while Stats and the friend request further down are put in the queue.
    entry(menu.get(), "Ban")->trigger();
    entry(menu.get(), "WC3 Invite")->trigger();
    EXPECT_EQ(typed, (QStringList{"/ban Kestrel", "/invite Kestrel"}));
    entry(menu.get(), "Stats")->trigger();
    entry(menu.get(), "Add to Friends List")->trigger();
    EXPECT_EQ(queue.queued, (QList<FakeQueue::Entry>{{"/stats Kestrel", 2}, {"/f add Kestrel", 1}}));
    w.sendBox()->lineEdit()->setText("hello");
    entry(menu.get(), "Whisper")->trigger();
    EXPECT_EQ(w.sendBox()->lineEdit()->text(), "/w Kestrel hello");
    // The queue is a local declared after the fixture and dies before the bot, so the bot must let
    // go of the pointer first.
    f.t->setQueuePort(nullptr);
}

TEST(MainWindowMenus, WindowCommandsMoveTheWindowWhileItLasts) {
    MenusFixture f;
    MainWindow& w = f.make();
    // Hands the line to the dispatcher under the bot's own name, with no send box or key event
    // involved.
    const auto console = [&f](const QString& line) {
        f.t->commands().DispatchCommand(line, f.t->botName(), true, false, false, false);
    };
    console("/minimize");
    // The state is a set of flags, so the minimized bit is tested alone and other bits may be set
    // beside it.
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    console("/restore");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(w.isVisible());
    console("/hide");
    EXPECT_FALSE(w.isVisible());
    console("/show");
    EXPECT_TRUE(w.isVisible());
    // A window that replaces another takes the commands over.
    MainWindow& second = f.make();
    // The first window was destroyed after the second had been constructed, so its teardown must
    // not take away the handlers the second has set. Only `second` may be used from here; `w`
    // refers to the destroyed window.
    console("/minimize");
    EXPECT_TRUE(second.windowState() & Qt::WindowMinimized);
    // Once the window is gone the commands move nothing, and nothing dangles.
    f.window.reset();
    // There is nothing left to inspect. The test passes if both commands return without reaching
    // for the destroyed window.
    console("/show");
    console("/restore");
}

// F1 and F2 against the practice server: the bot logs on, joins its home channel, and
// leaves the server again.
TEST(MainWindowMenus, F1ConnectsToThePracticeServerAndF2Disconnects) {
    // Declared from the outside in: world, server, connections, bot, window. Destruction runs the
    // other way, so nothing outlives what it refers to.
    testserver::ChatWorld world;
    testserver::ChatServer server{world};
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    LoopbackConnectionFactory connections;
    // The bot still dials its usual port; the factory leads that to the port the local server was
    // given by listen().
    connections.redirect(TCPConnection::kBnetPort, server.port());
    TestBot t{&connections};
    t->lifecycle().runLoadSequence(); // no splash to take the activation
    setUpLocalHashingProfile(t);
    RecordingShell shell;
    MainWindow w(t.bot(), UiPorts{&shell, nullptr, nullptr, QString(), [] { return true; }});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Waits until the condition holds, or gives up after 20 seconds. The condition is tested
    // before the deadline, so one that already holds returns at once.
    const auto until = [&](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(20000); // real time, generous for a loaded machine
        while (!done()) {
            if (deadline.hasExpired()) return false;
            // Two clocks have to move. The bot's timers advance only by this call, while sockets
            // and window events need the real event loop that qWait runs. A timer set to 1000 thus
            // fires after 20 turns, roughly 100 ms of real time.
            t.timers().advance(50);
            QTest::qWait(5);
        }
        return true;
    };
    // Asks the server's own record, where the member is listed in lower case, rather than what the
    // bot believes.
    const auto onServer = [&] { return world.members("Op Tarrow").contains("tarrow"); };

    QTest::keyClick(w.sendBox()->lineEdit(), Qt::Key_F1);
    // The bot can be online before it is in a channel, so the wait covers the connection, the
    // channel name and the server's member list together.
    ASSERT_TRUE(until([&] {
        return t->connection().online() && t->channel().channelName == "Op Tarrow" && onServer();
    })) << t.chatLines().join('\n').toStdString();

    QTest::keyClick(w.sendBox()->lineEdit(), Qt::Key_F2);
    // Both ends must agree again: a closed socket on the bot's side does not yet mean the server
    // has removed the member.
    ASSERT_TRUE(until([&] { return !t->connection().online() && !onServer(); }))
        << t.chatLines().join('\n').toStdString();
    EXPECT_TRUE(t.chatLines().join('\n').contains("BNET: Disconnected. (Command)"));
    // Neither function key may leave text in the box that had the focus.
    EXPECT_TRUE(w.sendBox()->lineEdit()->text().isEmpty());
}

} // namespace
