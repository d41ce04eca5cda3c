#include "ui/mainwindow.h"

#include "ui/friendstab.h"
#include "ui/clantab.h"

#include "access/outgoingqueueport.h"
#include "core/bot.h"
#include "core/news.h"
#include "social/profilelookup.h"
#include "ui/aboutbox.h"
#include "ui/artwork.h"
#include "ui/chatview.h"
#include "ui/itemviews.h"
#include "ui/profiledialog.h"
#include "ui/rpswindow.h"
#include "ui/sendboxwidget.h"
#include "ui/splashwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {

// The panel's fixed places, in pixels.
constexpr int kSidePanelWidth = 177;
constexpr int kCaptionHeight = 17;
constexpr QSize kInitialSize(752, 406);

QTreeView* memberList(QWidget* parent) {
    auto* list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    list->setPalette(pal);
    return list;
}

// Script key events carry the modifiers as bits: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

MainWindow::MainWindow(Bot& bot, UiPorts ports, QWidget* parent)
    : QMainWindow(parent), m_bot(bot), m_ports(std::move(ports)),
      m_shellActions(bot, *m_ports.shell, m_ports.program), m_hideKey(bot, m_ports.keys) {
    setWindowIcon(Artwork::appIcon());
    setWindowTitle(m_bot.windowText().title());
    m_central = new QWidget(this);
    QPalette pal = m_central->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_central->setPalette(pal);
    m_central->setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    m_central->setFont(font);

    m_chatView = new ChatView(m_bot.chatView(), m_central);
    m_caption = new QLabel(m_bot.windowText().caption(), m_central);
    m_caption->setObjectName(QStringLiteral("lblChannel"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    QPalette captionPal = m_caption->palette();
    captionPal.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    captionPal.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    m_caption->setPalette(captionPal);
    m_caption->setFixedSize(kSidePanelWidth, kCaptionHeight);

    m_tabs = new QTabWidget(m_central);
    m_tabs->setFixedWidth(kSidePanelWidth);
    m_tabs->setDocumentMode(true);
    m_channelList = memberList(m_tabs);
    m_friendsList = memberList(m_tabs);
    m_clanList = memberList(m_tabs);
    m_tabs->addTab(m_channelList, tr("Channel"));
    m_tabs->addTab(m_friendsList, tr("Friends"));
    m_tabs->addTab(m_clanList, tr("Clan"));
    // Only the channel is there until the connection reveals the others.
    m_tabs->setTabVisible(1, false);
    m_tabs->setTabVisible(2, false);
    setChannelModel();

    m_sendBox = new SendBoxWidget(m_bot, m_central);

    auto* grid = new QGridLayout(m_central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_chatView, 0, 0, 2, 1);
    grid->addWidget(m_caption, 0, 1);
    grid->addWidget(m_tabs, 1, 1);
    grid->addWidget(m_sendBox, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    setCentralWidget(m_central);

    buildMenus();
    buildTray();
    registerWindowActions();
    m_splash = new SplashWindow(this);

    resize(kInitialSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_hideKey.setWindow([this] { hideForKey(); },
                        [this] {
                            setWindowState(m_lastState);
                            show();
                            raise();
                            activateWindow();
                            m_tray->hide();
                        },
                        [this] { return !isVisible(); });

    connect(&m_bot, &Bot::chatWindowModeApplied, this, &MainWindow::onChatWindowMode);
    connect(&m_bot, &Bot::closing, this, [this] {
        m_tray->hide();
        for (QWidget* w :
             {static_cast<QWidget*>(m_profileDialog.data()),
              static_cast<QWidget*>(m_aboutBox.data()), static_cast<QWidget*>(m_splash),
              static_cast<QWidget*>(m_optionsDialog.data()),
              static_cast<QWidget*>(m_userEditor.data())})
            if (w) w->close();
    });
    connect(&m_bot, &Bot::channelMembersChanged, this, &MainWindow::setChannelModel);
    // A new chat font size (profile dialog, settings) applies to the lists and the send box too.
    connect(&m_bot.chatView(), &ChatViewModel::fontSizeChanged, this, [this](int size) {
        for (QWidget* w :
             {static_cast<QWidget*>(m_channelList), static_cast<QWidget*>(m_friendsList),
              static_cast<QWidget*>(m_clanList), static_cast<QWidget*>(m_sendBox)}) {
            QFont f = w->font();
            f.setPointSize(size);
            w->setFont(f);
        }
    });
    connect(&m_bot.windowText(), &WindowText::titleChanged, this, &MainWindow::onTitleChanged);
    connect(&m_bot.windowText(), &WindowText::captionChanged, m_caption, &QLabel::setText);
    connect(m_tabs, &QTabWidget::tabBarClicked, this,
            [this](int tab) { m_bot.windowText().tabSelected(tab); });
    connect(m_channelList, &QWidget::customContextMenuRequested, this,
            &MainWindow::showChannelMenu);
    m_friendsTab = new FriendsTab(
        m_bot, m_friendsList, m_sendBox,
        [this](bool shown, bool showFirst) {
            setTabShown(1, shown);
            if (showFirst) m_tabs->setCurrentIndex(0);
        },
        this);
    m_clanTab = new ClanTab(
        m_bot, m_clanList, m_sendBox, [this](bool shown) { setTabShown(2, shown); },
        [this](const QString& question) {
            return QMessageBox::question(this, tr("Tarrow Clan Management"), question,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        },
        this);

    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    m_sendBox->setFocus();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

// The window commands move this window. A window that is gone, or one that another has
// replaced, leaves the commands nothing to move.
void MainWindow::registerWindowActions() {
    BotActions& actions = m_bot.actions();
    const QPointer<MainWindow> self(this);
    actions.set(BotAction::MinimizeWindow, [self] {
        if (self) self->showMinimized();
    });
    actions.set(BotAction::RestoreWindow, [self] {
        if (!self) return;
        self->m_tray->hide();
        self->showNormal();
        self->raise();
    });
    actions.set(BotAction::HideWindow, [self] {
        if (self) self->hideWindow();
    });
    actions.set(BotAction::ShowWindow, [self] {
        if (self) self->showWindow();
    });
}

QAction* MainWindow::addAction(QMenu* menu, const QString& text, const QKeySequence& key,
                               std::function<void()> run) {
    QAction* action = menu->addAction(text);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void MainWindow::buildMenus() {
    BotActions& actions = m_bot.actions();
    const auto botAction = [this](BotAction a) { return [this, a] { m_bot.actions().run(a); }; };

    m_botMenu = menuBar()->addMenu(tr("&Bot"));
    if (actions.has(BotAction::Connect))
        addAction(m_botMenu, tr("&Connect"), Qt::Key_F1, botAction(BotAction::Connect));
    if (actions.has(BotAction::Disconnect))
        addAction(m_botMenu, tr("&Disconnect"), Qt::Key_F2, botAction(BotAction::Disconnect));
    addAction(m_botMenu, tr("Load Instance"), {}, [this] { m_shellActions.loadInstance(); });
    m_botMenu->addSeparator();
    addAction(m_botMenu, tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
              [this] { m_bot.lifecycle().Quit(); });

    m_chatGuiAction = menuBar()->addAction(tr("Disable Chat &GUI"));
    connect(m_chatGuiAction, &QAction::triggered, this, [this] {
        m_bot.settings().ChatWindow = !m_bot.settings().ChatWindow;
        m_bot.settingsFile().ApplyChatWindowMode();
    });

    m_settingsMenu = menuBar()->addMenu(tr("S&ettings"));
    addAction(m_settingsMenu, tr("&Profiles"), QKeySequence(Qt::CTRL | Qt::Key_P),
              [this] { openProfiles(); });
    addAction(m_settingsMenu, tr("&Options"), QKeySequence(Qt::CTRL | Qt::Key_O),
              [this] { openOptions(); });
    addAction(m_settingsMenu, tr("&Reload All"), {}, [this] { m_bot.lifecycle().ReloadAll(); });
    addAction(m_settingsMenu, tr("S&ave All"), {}, [this] { m_bot.lifecycle().SaveAll(); });
    if (actions.has(BotAction::ReloadScripts))
        addAction(m_settingsMenu, tr("Reload &Script Files"), {},
                  botAction(BotAction::ReloadScripts));

    QMenu* files = m_settingsMenu->addMenu(tr("&Edit Files"));
    addAction(files, tr("Open Bot &Folder"), Qt::Key_F3,
              [this] { m_shellActions.openBotFolder(); });
    static const char* const kEditFiles[][2] = {
        {"Edit Shaman.txt", "Shamans.txt"},    {"Edit Access.ini", "Access.ini"},
        {"Edit Settings.ini", "settings.ini"}, {"Edit Ranks.txt", "ranks.txt"},
        {"Edit Users.txt", "users.txt"},       {"Edit Safelist.txt", "safelist.txt"},
        {"Edit Tagbans.txt", "tagbans.txt"},   {"Edit Banlist.txt", "banlist.txt"},
    };
    for (const auto& entry : kEditFiles) {
        const QString file = QLatin1String(entry[1]);
        addAction(files, tr(entry[0]), {}, [this, file] { m_shellActions.editFile(file); });
    }
    files->addSeparator();
    addAction(files, tr("Reload Settings.ini/Ranks.txt"), {},
              [this] { m_bot.settingsFile().LoadSettings(); });
    if (actions.has(BotAction::LoadUsers))
        addAction(files, tr("Reload Users.txt"), {}, botAction(BotAction::LoadUsers));
    if (actions.has(BotAction::LoadSafelist))
        addAction(files, tr("Reload SafeList.txt"), {}, botAction(BotAction::LoadSafelist));
    if (actions.has(BotAction::LoadBanlist))
        addAction(files, tr("Reload Banlist.txt/Tagbans.txt"), {},
                  botAction(BotAction::LoadBanlist));
    addAction(files, tr("Reload Profile"), {}, [this] { m_bot.profiles().reloadConfig(); });

    m_windowMenu = menuBar()->addMenu(tr("&Window"));
    addAction(m_windowMenu, tr("&User DB"), QKeySequence(Qt::CTRL | Qt::Key_U),
              [this] { openUserEditor(); });

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    addAction(m_helpMenu, tr("&About"), {}, [this] { openAbout(); });
    addAction(m_helpMenu, tr("&ReadMe"), {},
              [this] { m_shellActions.openPage(QUrl(QLatin1String(kReadMeUrl))); });
    addAction(m_helpMenu, tr("Get &News"), {}, [this] {
        if (m_ports.news) m_ports.news->getNewsFromInet();
    });
    QMenu* sites = m_helpMenu->addMenu(tr("&Websites"));
    addAction(sites, tr("Tarrow Home Page"), {},
              [this] { m_shellActions.openPage(QUrl(QLatin1String(kWebSiteUrl))); });
    addAction(sites, tr("User's Guide"), {},
              [this] { m_shellActions.openPage(QUrl(QLatin1String(kGuideUrl))); });
    addAction(sites, tr("Tarrow Forum"), {},
              [this] { m_shellActions.openPage(QUrl(QLatin1String(kFirstPublishedUrl))); });
    // The game window exists from the start: an invitation whispered by another bot
    // opens it too.
    m_rpsWindow = new RpsWindow(m_bot.rps(), this);
    addAction(m_helpMenu, tr("Rock Paper Scissors!"), {}, [this] { openRps(); });
}

void MainWindow::buildTray() {
    m_tray = new QSystemTrayIcon(Artwork::appIcon(), this);
    m_trayMenu = new QMenu(this);
    if (m_bot.actions().has(BotAction::Connect))
        addAction(m_trayMenu, tr("(Re)Connect"), {},
                  [this] { m_bot.actions().run(BotAction::Connect); });
    if (m_bot.actions().has(BotAction::Disconnect))
        addAction(m_trayMenu, tr("Disconnect"), {},
                  [this] { m_bot.actions().run(BotAction::Disconnect); });
    addAction(m_trayMenu, tr("Restore"), {}, [this] { restoreFromTray(); });
    addAction(m_trayMenu, tr("Hide Bot(Ctrl+Shift+#)"), {}, [this] {
        m_tray->hide();
        m_hideKey.hideWindow();
    });
    m_trayMenu->addSeparator();
    addAction(m_trayMenu, tr("Exit"), {}, [this] { m_bot.lifecycle().Quit(); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    restoreFromTray();
            });
}

void MainWindow::setChannelModel() {
    m_channelList->setModel(m_bot.channelMembers());
}

void MainWindow::setTabShown(int tab, bool shown) {
    m_tabs->setTabVisible(tab, shown);
}

void MainWindow::showChannelMenu(const QPoint& pos) {
    const QModelIndex index = m_channelList->indexAt(pos);
    if (!index.isValid()) return;
    const QString name = index.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    if (name.isEmpty()) return;
    QMenu* menu = channelMenuFor(name, this);
    popUpMenu(menu, m_channelList, pos);
}

QMenu* MainWindow::channelMenuFor(const QString& name, QWidget* parent) {
    auto* menu = new QMenu(parent);
    static const char* const kCommands[][2] = {
        {"Ban", "/ban "},
        {"Kick", "/kick "},
        {"Squelch", "/squelch "},
        {"Unsquelch", "/unsquelch "},
        {"Safelist", "/safeadd "},
        {"Shitlist", "/shitlist "},
        {"Designate", "/designate "},
        {"Op", "/op "},
        {"Whois", "/whois "},
        {"WC3 Invite", "/invite "},
    };
    for (const auto& command : kCommands) {
        const QString line = QLatin1String(command[1]) + name;
        addAction(menu, tr(command[0]), {}, [this, line] { m_bot.submitTypedLine(line); });
    }
    menu->addSeparator();
    addAction(menu, tr("Whisper"), {}, [this, name] {
        m_sendBox->prependText("/w " + name + ' ');
        m_sendBox->setFocus();
    });
    addAction(menu, tr("Stats"), {},
              [this, name] { m_bot.queuePort().queueAdd("/stats " + name, 2); });
    addAction(menu, tr("Add to Friends List"), {},
              [this, name] { m_bot.queuePort().queueAdd("/f add " + name, 1); });
    addAction(menu, tr("Profile"), {},
              [this, name] { m_bot.profileLookup().requestProfile(name, true); });
    return menu;
}

void MainWindow::onTitleChanged(const QString& title) {
    setWindowTitle(title);
    m_tray->setToolTip(WindowText::trayTooltip(title));
}

void MainWindow::onChatWindowMode(bool shown) {
    if (shown == m_central->isVisibleTo(this)) return;
    if (!shown) {
        // Only the menu bar stays.
        m_sizeBeforeChatOff = size();
        m_central->hide();
        m_chatGuiAction->setText(tr("Enable Chat &GUI"));
        const int height = menuBar()->sizeHint().height();
        setMinimumHeight(0);
        setMaximumHeight(height);
        resize(width(), height);
    } else {
        m_chatGuiAction->setText(tr("Disable Chat &GUI"));
        setMaximumHeight(QWIDGETSIZE_MAX);
        m_central->show();
        resize(m_sizeBeforeChatOff.isValid() ? m_sizeBeforeChatOff : kInitialSize);
    }
}

bool MainWindow::trayAvailable() const {
    return m_ports.trayAvailable ? m_ports.trayAvailable()
                                 : QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::minimizeToTray() {
    m_tray->setToolTip(WindowText::trayTooltip(windowTitle()));
    // Without a tray the window stays minimised in the task bar: hidden, nothing could
    // bring it back.
    if (!trayAvailable()) {
        if (!(windowState() & Qt::WindowMinimized)) showMinimized();
        return;
    }
    hide();
    m_tray->show();
}

void MainWindow::restoreFromTray() {
    m_tray->hide();
    setWindowState(m_lastState);
    show();
    raise();
    activateWindow();
}

void MainWindow::hideForKey() {
    for (QWidget* dialog : {static_cast<QWidget*>(m_profileDialog.data()),
                            static_cast<QWidget*>(m_optionsDialog.data()),
                            static_cast<QWidget*>(m_userEditor.data())})
        if (dialog) dialog->hide();
    if (m_hideKey.canPoll()) {
        hide();
        return;
    }
    // Nothing can see the keys while the window is hidden: the tray icon (or, without a
    // tray, the task bar) brings it back.
    if (!m_noPollingSaid) {
        m_noPollingSaid = true;
        m_bot.AddChat(QStringLiteral("The hide key works only while the window has the focus on "
                                     "this display; use the tray icon to show the window again."),
                      Color::Orange);
    }
    if (trayAvailable()) {
        hide();
        m_tray->setToolTip(WindowText::trayTooltip(windowTitle()));
        m_tray->show();
    } else {
        showMinimized();
    }
}

bool MainWindow::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    m_bot.raiseKeyPressed(key, shiftState(modifiers));
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (m_hideKey.isHideKey(key, ctrl, shift)) {
        m_hideKey.hideWindow();
        return true;
    }
    if (ctrl && !shift && !alt) {
        switch (key) {
        case Qt::Key_J:
            m_bot.chat().toggleJoinLeaveMessages();
            return true;
        case Qt::Key_L:
            m_bot.chat().toggleChatLock();
            return true;
        case Qt::Key_S:
            return m_bot.actions().run(BotAction::LoadScripts);
        default:
            break;
        }
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // A key the focus widget leaves alone travels on to its parents: one press is
        // handled once, where it first arrives.
        const bool travelling = m_lastKey.widget && widget->isAncestorOf(m_lastKey.widget) &&
                                key->timestamp() == m_lastKey.timestamp &&
                                key->key() == m_lastKey.key;
        m_lastKey = {widget, key->timestamp(), key->key()};
        if (!travelling && handleKey(key->key(), key->modifiers())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
    // Activation: the load sequence runs once, with the splash in front in start mode 0.
    if (event->type() == QEvent::WindowActivate && !m_bot.lifecycle().startupDone()) {
        if (m_bot.lifecycle().startMode() == 0) m_splash->showOver(this);
        QTimer::singleShot(0, this, &MainWindow::runLoadSequence);
    }
    return QMainWindow::event(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMinimized) {
            // Hiding inside the state change confuses some window managers: next turn.
            QTimer::singleShot(0, this, [this] {
                if (windowState() & Qt::WindowMinimized) minimizeToTray();
            });
        } else {
            m_lastState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    m_bot.lifecycle().closeSequence();
}

void MainWindow::openProfiles() {
    if (!m_profileDialog) m_profileDialog = new ProfileDialog(m_bot, this);
    m_profileDialog->open();
}

void MainWindow::openOptions() {
    if (!m_optionsDialog) m_optionsDialog = new OptionsDialog(m_bot, *m_ports.shell, this);
    m_optionsDialog->open();
}

void MainWindow::openUserEditor() {
    if (!m_userEditor) m_userEditor = new UserEditor(m_bot, this);
    m_userEditor->open();
}

void MainWindow::openRps() { m_rpsWindow->openWindow(); }

RpsWindow* MainWindow::rpsWindow() { return m_rpsWindow; }

void MainWindow::openAbout() {
    if (!m_aboutBox) m_aboutBox = new AboutBox(this);
    m_aboutBox->adjustSize();
    m_aboutBox->move(geometry().center() - m_aboutBox->rect().center());
    m_aboutBox->show();
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}

void MainWindow::runLoadSequence() {
    m_bot.lifecycle().runLoadSequence();
}

void MainWindow::start() {
    Lifecycle& life = m_bot.lifecycle();
    life.startUp();
    switch (life.startMode()) {
    case 1:
        showMinimized();
        if (trayAvailable()) minimizeToTray();
        life.runLoadSequence(true);
        break;
    case 2:
        m_hideKey.hideWindow();
        life.runLoadSequence(true);
        break;
    default:
        show();
        // After the window has been mapped, so that the splash lands on top of it.
        QTimer::singleShot(0, this, [this] {
            if (!m_bot.lifecycle().startupDone()) m_splash->showOver(this);
        });
        // Normally the first activation starts the load sequence; without a window
        // manager there may be none.
        QTimer::singleShot(250, this, &MainWindow::runLoadSequence);
        break;
    }
}
