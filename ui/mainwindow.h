#pragma once

#include "core/hidekey.h"
#include "core/shellactions.h"
#include "ui/aboutbox.h"
#include "ui/optionsdialog.h"
#include "ui/profiledialog.h"
#include "ui/usereditor.h"

#include <QMainWindow>
#include <QPointer>

class FriendsTab;
class ClanTab;
class Bot;
class ChatView;
class KeyState;
class News;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTreeView;
class RpsWindow;
class SendBoxWidget;
class Shell;
class SplashWindow;

// What the main window reaches outside the bot.
struct UiPorts {
    Shell* shell = nullptr;
    News* news = nullptr;
    KeyState* keys = nullptr; // null: the keyboard cannot be read while hidden
    QString program;          // this executable, for "Load Instance"
    // Whether the desktop shows tray icons; null: ask QSystemTrayIcon.
    std::function<bool()> trayAvailable;
};

// The main window: chat view, side panel with the channel list, send box, menus, tray
// icon and the hide key. It shows the bot's models and forwards the owner's actions.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Addresses of the Help menu's pages.
    static constexpr const char* kReadMeUrl = "https://tarrow.example.org/readme";
    static constexpr const char* kWebSiteUrl = "https://tarrow.example.org";
    static constexpr const char* kGuideUrl = "https://tarrow.example.org/guide";
    static constexpr const char* kFirstPublishedUrl = "https://forum.tarrow.example.org";

    MainWindow(Bot& bot, UiPorts ports, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up as the settings' start mode asks: the window with the splash (0),
    // minimised to the tray (1) or hidden (2); then the load sequence.
    void start();

    void hideWindow() { m_hideKey.hideWindow(); }
    void showWindow() { m_hideKey.showWindow(); }
    void minimizeToTray();
    void restoreFromTray();
    // Shows or hides the friends (1) and clan (2) tabs, as the connection reveals them.
    void setTabShown(int tab, bool shown);
    void openProfiles();
    // The options dialog (Ctrl+O) and the user database editor (Ctrl+U); neither blocks
    // the window.
    void openOptions();
    void openUserEditor();
    void openAbout();
    // The rock-paper-scissors window (made on first use).
    void openRps();
    RpsWindow* rpsWindow();

    // The parts, for the subsystems that add to them and for tests.
    ChatView* chatView() const { return m_chatView; }
    SendBoxWidget* sendBox() const { return m_sendBox; }
    QLabel* captionLabel() const { return m_caption; }
    QTabWidget* sidePanel() const { return m_tabs; }
    QTreeView* channelList() const { return m_channelList; }
    QTreeView* friendsList() const { return m_friendsList; }
    FriendsTab* friendsTab() const { return m_friendsTab; }
    ClanTab* clanTab() const { return m_clanTab; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QMenu* botMenu() const { return m_botMenu; }
    QMenu* settingsMenu() const { return m_settingsMenu; }
    QMenu* windowMenu() const { return m_windowMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QAction* chatGuiAction() const { return m_chatGuiAction; }
    ProfileDialog* profileDialog() const { return m_profileDialog; }
    OptionsDialog* optionsDialog() const { return m_optionsDialog; }
    UserEditor* userEditor() const { return m_userEditor; }
    HideKey& hideKey() { return m_hideKey; }
    // The last state other than minimised, restored from the tray.
    Qt::WindowStates lastWindowState() const { return m_lastState; }

    // The channel list's menu for one member (the caller owns it): the moderation
    // commands as console lines, a whisper, stats and a friend request.
    QMenu* channelMenuFor(const QString& name, QWidget* parent);

    // The key handling of the window, in its order: the scripts' key event, the hide
    // key, Ctrl+J, Ctrl+L, Ctrl+S. True when the key was used up.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void registerWindowActions();
    void buildMenus();
    void buildTray();
    void onChatWindowMode(bool shown);
    void onTitleChanged(const QString& title);
    void setChannelModel();
    void showChannelMenu(const QPoint& pos);
    void hideForKey();
    void runLoadSequence();
    bool trayAvailable() const;
    QAction* addAction(QMenu* menu, const QString& text, const QKeySequence& key,
                       std::function<void()> run);

    Bot& m_bot;
    UiPorts m_ports;
    ShellActions m_shellActions;
    HideKey m_hideKey;
    ChatView* m_chatView = nullptr;
    SendBoxWidget* m_sendBox = nullptr;
    QLabel* m_caption = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeView* m_channelList = nullptr;
    QTreeView* m_friendsList = nullptr;
    QTreeView* m_clanList = nullptr;
    FriendsTab* m_friendsTab = nullptr;
    ClanTab* m_clanTab = nullptr;
    QWidget* m_central = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_botMenu = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_chatGuiAction = nullptr;
    QPointer<ProfileDialog> m_profileDialog;
    QPointer<OptionsDialog> m_optionsDialog;
    QPointer<UserEditor> m_userEditor;
    QPointer<AboutBox> m_aboutBox;
    RpsWindow* m_rpsWindow = nullptr;
    SplashWindow* m_splash = nullptr;
    Qt::WindowStates m_lastState = Qt::WindowNoState;
    QSize m_sizeBeforeChatOff;
    bool m_noPollingSaid = false;
    struct KeySeen {
        QPointer<QWidget> widget;
        quint64 timestamp = 0;
        int key = 0;
    } m_lastKey;
};
