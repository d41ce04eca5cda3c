#pragma once

#include "channel/channellist.h"
#include "channel/channelstate.h"
#include "channel/sendqueue.h"
#include "core/botactions.h"
#include "core/botsettings.h"
#include "core/chatoutput.h"
#include "core/chatviewmodel.h"
#include "core/clock.h"
#include "core/connectionprofile.h"
#include "core/errorlog.h"
#include "core/inifile.h"
#include "core/lifecycle.h"
#include "core/profiles.h"
#include "core/programfolder.h"
#include "core/secretbox.h"
#include "core/settingsfile.h"
#include "core/timer.h"
#include "core/windowtext.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

class AntiFlood;
class TimedModeration;
class ConnectionFactory;
class TCPConnection;
class BanEnforcer;
class BanList;
class ChannelPort;
class ProtectionPort;
class ClanRankSync;
class CommandDispatcher;
class OutgoingQueuePort;
class RankTable;
class RecentBans;
class SafeList;
class TagBans;
class TimebanTable;
class LastSeenList;
class MailBox;
class UserDatabase;
class Logon;
class BnetDispatcher;
class BnlsClient;
class RealmLogon;
class Events;
class MediaPlayer;
class RpsGame;
class FriendsPort;
class Friendslist;
class ProfileLookup;
class Clan;
class ClanCommands;

// The outside world as the bot reaches it. Production passes the system clock, Qt
// timers and a real process exit; tests pass fakes.
struct BotPorts {
    Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    // Ends the process at once: nothing is saved, no further event runs.
    std::function<void(int exitCode)> endProcess;
    // The sockets; when not given, the bot makes real TCP connections.
    ConnectionFactory* connections = nullptr;
    // Random numbers for timing (not for secrets); when not given, Qt's global generator.
    QRandomGenerator* random = nullptr;
};

// The composition root: every piece of process-wide state is a member of the bot or of
// a subsystem object it owns. A test builds a fresh bot in a temporary folder.
class Bot : public QObject {
    Q_OBJECT
public:
    Bot(const ProgramFolder& folder, BotPorts ports);
    ~Bot() override;

    Clock& clock() { return *m_ports.clock; }
    TimerFactory& timers() { return *m_ports.timers; }
    QRandomGenerator& random() { return m_ports.random ? *m_ports.random : *QRandomGenerator::global(); }
    const ProgramFolder& folder() const { return m_folder; }
    const SecretBox& secrets() const { return m_secrets; }

    BotSettings& settings() { return m_settings; }
    const BotSettings& settings() const { return m_settings; }
    ConnectionProfile& profile() { return m_profile; }
    const ConnectionProfile& profile() const { return m_profile; }
    SettingsFile& settingsFile() { return m_settingsFile; }
    Profiles& profiles() { return m_profiles; }
    ChannelState& channel() { return m_channel; }
    const ChannelState& channel() const { return m_channel; }
    SendQueue& queue() { return m_queue; }
    ChannelList& channelList() { return m_channelList; }
    ChatViewModel& chatView() { return m_chatView; }
    ChatOutput& chat() { return m_chat; }
    ErrorLog& errors() { return m_errors; }
    Lifecycle& lifecycle() { return m_lifecycle; }
    TCPConnection& connection() { return *m_connection; }
    Logon& logon() { return *m_logon; }
    BnetDispatcher& dispatcher() { return *m_dispatcher; }
    BnlsClient& bnls() { return *m_bnls; }
    RealmLogon& realm() { return *m_realm; }
    // The chat events of the channel the bot is in.
    Events& events() { return *m_events; }
    // The Battle.net friends list.
    Friendslist& friendsList() { return *m_friends; }
    // Profile and ladder lookups of other users.
    ProfileLookup& profileLookup() { return *m_profileLookup; }
    // The Warcraft III clan.
    Clan& clan() { return *m_clan; }

    // Access control: the user table, the lists, the ranks; the command dispatcher.
    UserDatabase& users() { return *m_users; }
    const UserDatabase& users() const { return *m_users; }
    SafeList& safelist() { return *m_safelist; }
    const SafeList& safelist() const { return *m_safelist; }
    BanList& banlist() { return *m_banlist; }
    TagBans& tagBans() { return *m_tagBans; }
    RecentBans& recentBans() { return *m_recentBans; }
    BanEnforcer& banEnforcer() { return *m_banEnforcer; }
    RankTable& ranks() { return *m_ranks; }
    ClanRankSync& clanRankSync() { return *m_clanRankSync; }
    CommandDispatcher& commands() { return *m_commands; }

    // The name the bot is logged on under, set by the logon; before the first logon the
    // profile's user name. It has access 999 and console lines speak under it.
    QString botName() const { return m_botName.isEmpty() ? m_profile.username : m_botName; }
    void setBotName(const QString& name) { m_botName = name; }
    // The product code of the current logon, reversed as on the wire ("VD2D").
    void setLogonProduct(const QString& product) { m_logonProduct = product; }
    // Diablo II logons (D2DV, D2XP) address other users with a leading "*".
    bool isDiabloLogon() const;

    // The outgoing queue and the channel as the access lists and commands reach them.
    // Until their owners hand in their implementations, stand-ins drop every line.
    OutgoingQueuePort& queuePort() { return m_queuePort ? *m_queuePort : *m_unwiredQueue; }
    void setQueuePort(OutgoingQueuePort* port) { m_queuePort = port; }
    bool queueWired() const { return m_queuePort != nullptr; }
    ChannelPort& channelPort() { return m_channelPort ? *m_channelPort : *m_unwiredChannel; }
    void setChannelPort(ChannelPort* port) { m_channelPort = port; }
    // The protections and join handling as the chat-event handlers reach them.
    ProtectionPort& protections() { return m_protections ? *m_protections : *m_unwiredProtections; }
    void setProtections(ProtectionPort* port) { m_protections = port; }
    // The channel protections and join handling the bot runs itself.
    AntiFlood& antiFlood() { return *m_antiFlood; }
    // Timed bans still running (filled by the timeban command).
    TimebanTable& timebans() { return *m_timebans; }
    // Offline mail between users (mail.dat).
    MailBox& mail() { return *m_mail; }
    // When users were last active (lastseen.txt).
    LastSeenList& lastSeen() { return *m_lastSeen; }
    // The one-second tick, the idle message, greetings, quiet time, yells and the heir.
    TimedModeration& timedModeration() { return *m_timedModeration; }

    void AddChat(const QString& txt, Rgb color, bool saveLine = false, bool noColor = false) {
        m_chat.AddChat(txt, color, saveLine, noColor);
    }

    // One key of an INI file in the program folder (`file` may name a subfolder).
    QString ReadIni(const QString& section, const QString& key, const QString& file) const;
    bool WriteIni(const QString& section, const QString& key, const QString& value,
                  const QString& file, QString* error = nullptr);

    // Whether the daily chat log is on: the active profile's own switch, when a
    // profile has set one, else the settings' one.
    bool loggingEnabled() const { return m_profileLogging.value_or(m_settings.Logging); }
    void setProfileLogging(std::optional<bool> on) { m_profileLogging = on; }

    // Typed lines from the send box or the terminal.
    void submitTypedLine(const QString& line);
    void setTypedLineHandler(std::function<void(const QString&)> handler) {
        m_typedLineHandler = std::move(handler);
    }

    // The scripts' Enter event for a line typed into the send box: a script may change
    // `text`; false vetoes sending. Without scripts every line is sent as typed.
    bool raisePressedEnter(QString& text) { return m_pressedEnter ? m_pressedEnter(text) : true; }
    void setPressedEnterHandler(std::function<bool(QString& text)> handler) {
        m_pressedEnter = std::move(handler);
    }
    // The scripts' key event, raised for every key pressed in the main window
    // (`key` a Qt::Key, `shift` the modifier bits: 1 Shift, 2 Ctrl, 4 Alt).
    void raiseKeyPressed(int key, int shift) {
        if (m_keyPressed) m_keyPressed(key, shift);
    }
    void setKeyPressedHandler(std::function<void(int key, int shift)> handler) {
        m_keyPressed = std::move(handler);
    }

    // The last account that whispered the bot ("" until one does); "/r " replies to it.
    const QString& lastWhisperer() const { return m_lastWhisperer; }
    void setLastWhisperer(const QString& account) { m_lastWhisperer = account; }

    // Operations that menus and keys start, registered by their subsystems.
    BotActions& actions() { return m_actions; }
    // The main window's title and side-panel caption.
    WindowText& windowText() { return m_windowText; }

    // The channel's members as the side panel lists them. Empty until the channel
    // subsystem hands in its model (which must outlive the bot's front ends).
    QAbstractItemModel* channelMembers() const { return m_channelMembers; }
    void setChannelMembers(QAbstractItemModel* model);

    void endProcess(int exitCode) { m_ports.endProcess(exitCode); }

    // The music player the player commands steer: MPRIS on the session bus, the player
    // chosen by `[Options] Player`, unless another port is handed in (tests).
    MediaPlayer& mediaPlayer();
    void setMediaPlayer(MediaPlayer* player) { m_mediaPlayer = player; }
    // Rock-paper-scissors through whispers; the game window shows it.
    RpsGame& rps() { return *m_rps; }

signals:
    // The chat view was switched on or off (the front ends follow).
    void chatWindowModeApplied(bool shown);
    // The close sequence is done; front ends remove their windows and icons.
    void closing();
    // Another model now lists the channel's members.
    void channelMembersChanged(QAbstractItemModel* model);

private:
    void setUpAccess();
    void setUpBnlsAndRealm();
    void setUpTimedModeration();
    void setUpActions();

    ProgramFolder m_folder;
    BotPorts m_ports;
    SecretBox m_secrets;
    BotSettings m_settings;
    ConnectionProfile m_profile;
    std::optional<bool> m_profileLogging;
    ChatViewModel m_chatView;
    ChatOutput m_chat;
    ErrorLog m_errors;
    SettingsFile m_settingsFile;
    Profiles m_profiles;
    Lifecycle m_lifecycle;
    ChannelState m_channel;
    SendQueue m_queue;
    ChannelList m_channelList;
    std::function<void(const QString&)> m_typedLineHandler;

    QString m_botName;
    QString m_logonProduct;
    std::unique_ptr<OutgoingQueuePort> m_unwiredQueue;
    std::unique_ptr<ChannelPort> m_unwiredChannel;
    OutgoingQueuePort* m_queuePort = nullptr;
    ChannelPort* m_channelPort = nullptr;
    std::unique_ptr<ProtectionPort> m_unwiredProtections;
    ProtectionPort* m_protections = nullptr;
    std::unique_ptr<UserDatabase> m_users;
    std::unique_ptr<SafeList> m_safelist;
    std::unique_ptr<TagBans> m_tagBans;
    std::unique_ptr<BanList> m_banlist;
    std::unique_ptr<RecentBans> m_recentBans;
    std::unique_ptr<BanEnforcer> m_banEnforcer;
    std::unique_ptr<RankTable> m_ranks;
    std::unique_ptr<ClanRankSync> m_clanRankSync;
    std::unique_ptr<CommandDispatcher> m_commands;
    std::unique_ptr<TimebanTable> m_timebans;
    std::unique_ptr<LastSeenList> m_lastSeen;
    std::unique_ptr<MailBox> m_mail;
    std::unique_ptr<AntiFlood> m_antiFlood;
    std::unique_ptr<TimedModeration> m_timedModeration;
    std::unique_ptr<OutgoingQueuePort> m_sendQueuePort;
    std::function<bool(QString&)> m_pressedEnter;
    std::function<void(int, int)> m_keyPressed;
    QString m_lastWhisperer;
    BotActions m_actions;
    WindowText m_windowText;
    std::unique_ptr<QAbstractItemModel> m_noMembers;
    QAbstractItemModel* m_channelMembers = nullptr;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<MediaPlayer> m_ownMediaPlayer;
    MediaPlayer* m_mediaPlayer = nullptr;
    std::unique_ptr<RpsGame> m_rps;
    std::unique_ptr<ChannelPort> m_channelStatePort;
    std::unique_ptr<FriendsPort> m_friendsPort;
    std::unique_ptr<Friendslist> m_friends;
    std::unique_ptr<ProfileLookup> m_profileLookup;
    std::unique_ptr<Clan> m_clan;
    std::unique_ptr<ClanCommands> m_clanCommands;
    std::unique_ptr<ConnectionFactory> m_ownConnections;
    // Last: its sockets and timers go before the state their events touch.
    std::unique_ptr<TCPConnection> m_connection;
    std::unique_ptr<Logon> m_logon;
    std::unique_ptr<BnetDispatcher> m_dispatcher;
    std::unique_ptr<BnlsClient> m_bnls;
    std::unique_ptr<RealmLogon> m_realm;
};
