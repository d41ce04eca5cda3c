/*
 * Builds the bot from its subsystems and joins them with callbacks, signals and ports, so that
 * they reach one another through this object. Messages from the server pass from the connection to
 * the dispatcher; outgoing chat passes through the queue and then the logon's Send. Typed lines go
 * either to the command dispatcher or to the queue port. The constructor's order matters, because
 * many steps dereference objects made by earlier ones: connection and logon come first, then
 * access lists and commands, then events, protections and social parts, with scripts last. Menu
 * actions, loaders and savers are stored as lambdas and run later.
 */
#include "core/bot.h"

#include "access/banenforcer.h"
#include "access/banlist.h"
#include "access/channelport.h"
#include "access/clanranksync.h"
#include "access/lastseen.h"
#include "access/outgoingqueueport.h"
#include "access/ranktable.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/timebantable.h"
#include "access/userdatabase.h"
#include "access/wildcardpattern.h"
#include "channel/antiflood.h"
#include "channel/channelstateport.h"
#include "channel/events.h"
#include "channel/protectionport.h"
#include "channel/protectioncommands.h"
#include "channel/sendqueueport.h"
#include "channel/timedmoderation.h"
#include "commands/botcontrolcommands.h"
#include "commands/chatcommands.h"
#include "commands/clancommands.h"
#include "commands/commanddispatcher.h"
#include "commands/corecommands.h"
#include "commands/greetidlecommands.h"
#include "commands/infocommands.h"
#include "commands/lastseencommands.h"
#include "commands/mailbox.h"
#include "commands/mailcommands.h"
#include "commands/mediacommands.h"
#include "commands/moderationcommands.h"
#include "commands/usercommands.h"
#include "game/rpsgame.h"
#include "media/mprisplayer.h"
#include "net/bnetdispatcher.h"
#include "net/bnlsclient.h"
#include "net/connection.h"
#include "net/logon.h"
#include "net/realmlogon.h"
#include "net/statstringdescription.h"
#include "net/tcpconnection.h"
#include "scripting/scriptsetup.h"
#include "social/botfriendsport.h"
#include "social/friendslist.h"
#include "social/clan.h"
#include "social/friendssetup.h"
#include "social/profilelookup.h"
#include "social/profilesetup.h"

#include <QStringListModel>

// Members are initialised in the order the header declares them, whatever order is written here:
// m_folder has to precede m_secrets, which takes its key file path from it. The helpers given
// *this in this list see a bot whose later members, such as m_connection, are not constructed yet,
// so their constructors must not reach for them.
Bot::Bot(const ProgramFolder& folder, BotPorts ports)
    : m_folder(folder), m_ports(std::move(ports)),
      m_secrets(m_folder.filePath(QStringLiteral(".tarrow-key"))), m_chat(*this), m_errors(*this),
      m_settingsFile(*this), m_profiles(*this), m_lifecycle(*this), m_queue(*this),
      m_channelList(*this) {
    m_lifecycle.setLoader(Lifecycle::LoadStep::Profile, [this] { m_profiles.reloadConfig(); });
    m_lifecycle.setSaver(Lifecycle::SaveStep::Profile, [this] { m_profiles.saveActive(); });
    // Turns a member's statstring into the fields the channel list needs. Notes from the parsing
    // are not returned but shown in chat, as a side effect of describing.
    m_channelList.setDescribe([this](const QString& statstring) {
        const StatstringDescription d = StatstringDescription::describe(statstring);
        showChatNotes(*this, d.notes);
        return StatstringInfo{d.text, d.clan, d.race, d.tier, d.icon};
    });
    // The list lower-cases both sides before it asks.
    m_channelList.setMatcher(
        [](const QString& text, const QString& pattern) { return WildcardMatch(pattern, text); });
    // A factory handed in stays the caller's; otherwise the bot owns one and points the port at
    // it. m_ownConnections is declared before m_connection in the header, so the factory is
    // destroyed after the connection made with it.
    if (!m_ports.connections) {
        m_ownConnections = std::make_unique<TcpConnectionFactory>();
        m_ports.connections = m_ownConnections.get();
    }
    m_connection = std::make_unique<TCPConnection>(*this, *m_ports.connections);
    // The dispatcher takes a reference to the logon, so the logon comes first. The message handler
    // can be set afterwards because it looks up m_dispatcher when a message arrives.
    m_logon = std::make_unique<Logon>(*this);
    m_dispatcher = std::make_unique<BnetDispatcher>(*this, *m_logon);
    m_connection->setMessageHandler(
        [this](const QByteArray& message, int length) { m_dispatcher->dispatch(message, length); });
    // The connection's own captions ("Connecting...", "Disconnected") and channel label
    // are the window's, as is the caption the first channel sets.
    connect(m_connection.get(), &TCPConnection::captionChanged, &m_windowText,
            &WindowText::setTitle);
    connect(m_connection.get(), &TCPConnection::channelLabelChanged, &m_windowText,
            &WindowText::setCaption);
    // With m_logon as the context object, Qt drops this link when the logon is destroyed. That
    // happens before m_connection goes, since the logon is declared after it, so a late signal
    // cannot reach a dead logon.
    connect(m_connection.get(), &TCPConnection::disconnected, m_logon.get(),
            [this] { m_logon->releaseNlsContext(); });
    // Dereferences m_connection, m_logon and m_dispatcher, so it cannot move above their creation.
    setUpBnlsAndRealm();
    m_queue.setChatSender([this](const QByteArray& text) { m_logon->Send(text); });
    // Every sixth keep-alive is charged as a ten-character line (the wait is not used).
    connect(m_connection.get(), &TCPConnection::keepAliveCycleCompleted, this,
            [this] { m_queue.FloodDelay(10); });
    // The flag is read when auto-connect runs, so a profile loaded after construction decides.
    m_lifecycle.setAutoConnect([this] {
        if (m_profile.autoconnect) m_connection->Connect();
    });
    m_lifecycle.setCloseConnection([this] { m_connection->closeForQuit(); });
    // An empty model that setChannelMembers falls back on when it is given null.
    m_noMembers = std::make_unique<QStringListModel>();
    m_channelMembers = &m_channelList.model();
    setUpAccess();
    m_sendQueuePort = std::make_unique<SendQueuePort>(m_queue);
    setQueuePort(m_sendQueuePort.get());
    m_events = std::make_unique<Events>(*this);
    m_rps = std::make_unique<RpsGame>(*this);
    m_events->hooks().HandleGameMessage = [this](const QString& name, const QString& text) {
        return m_rps->receive(name, text);
    };
    m_channelStatePort = std::make_unique<ChannelStatePort>(*this);
    setChannelPort(m_channelStatePort.get());
    m_antiFlood = std::make_unique<AntiFlood>(*this);
    setProtections(m_antiFlood.get());
    ProtectionCommands::registerWith(*this, *m_antiFlood);
    // Takes hooks from both m_events and m_antiFlood, so both must exist before this call.
    setUpTimedModeration();
    // One port serves the friends list and the profile lookup, so it is made ahead of both;
    // declared before them in the header, it also outlives them.
    m_friendsPort = std::make_unique<BotFriendsPort>(*this);
    m_friends = std::make_unique<Friendslist>(*m_friendsPort);
    FriendsSetup::wire(*this, *m_friends);
    m_profileLookup = std::make_unique<ProfileLookup>(*m_friendsPort, clock());
    ProfileSetup::wire(*this, *m_profileLookup);
    m_clan = std::make_unique<Clan>(*this);
    // Entering chat starts the friends view afresh; its list is asked for right after.
    m_events->hooks().ClearSocialViews = [this] { m_friends->clearView(); };
    m_clanCommands = std::make_unique<ClanCommands>(*this, *m_clan);
    setUpActions();
    // Scripts may call into the bot, so they are set up once every subsystem is in place; the
    // destructor takes them down first.
    ScriptSetup::setUp(*this);
}

// The operations that menus, keys, the tray and the terminal offer by name.
void Bot::setUpActions() {
    m_actions.set(BotAction::Connect, [this] { m_connection->Connect(); });
    m_actions.set(BotAction::Disconnect, [this] { m_connection->disconnectCommand(); });
    m_actions.set(BotAction::LoadUsers, [this] { m_users->LoadUsers(); });
    m_actions.set(BotAction::LoadSafelist, [this] { m_safelist->LoadSafelist(); });
    // Reloads the running timebans together with the banlist, the same pair and order as the
    // loader in setUpTimedModeration.
    m_actions.set(BotAction::LoadBanlist, [this] {
        m_banlist->LoadBanlist();
        m_timedModeration->loadTimebans();
    });
}

void Bot::setUpTimedModeration() {
    m_timedModeration = std::make_unique<TimedModeration>(*this, *m_antiFlood);
    // The hooks below keep this bare pointer. If m_timedModeration were ever replaced, they would
    // have to be set again.
    TimedModeration* tm = m_timedModeration.get();
    Events::Hooks& hooks = m_events->hooks();
    // Heir designation and last-seen updates are hooked twice, here for chat events and below for
    // joins; both routes end in the same objects.
    hooks.DesignateHeir = [tm](const QString& name) { return tm->DesignateHeir(name); };
    hooks.ShouldRejoinForOps = [tm] { return tm->ShouldRejoinForOps(); };
    hooks.CheckQuietTime = [tm](const QString& n, const QString& t) { return tm->CheckQuietTime(n, t); };
    hooks.CheckYell = [tm](const QString& n, const QString& t) { return tm->CheckYell(n, t); };
    hooks.ClearTimeban = [this](const QString& name) { m_timebans->ClearTimeban(name); };
    hooks.ServerError = [tm](const QString& text) { tm->noteServerError(text); };
    hooks.UpdateLastSeen = [this](const QString& name) { m_lastSeen->UpdateLastSeen(name); };
    JoinHandling::Hooks& joins = m_antiFlood->joins().hooks();
    joins.greetUser = [tm](const QString& name, std::uint32_t ping, int access) {
        tm->GreetUser(name, ping, access);
    };
    joins.designateHeir = [tm](const QString& name) { return tm->DesignateHeir(name); };
    joins.lastSeen = [this](const QString& name) { m_lastSeen->UpdateLastSeen(name); };
    joins.countUnreadMail = [this](const QString& name) { return m_mail->CountUnreadMail(name); };
    // Running timebans are kept beside the banlist.
    using Step = Lifecycle::LoadStep;
    using Save = Lifecycle::SaveStep;
    // setUpAccess has already given this step a loader for the banlist alone. This one is set
    // later and loads the banlist itself, so the order of the two set-up calls matters.
    m_lifecycle.setLoader(Step::Banlist, [this, tm] {
        m_banlist->LoadBanlist();
        tm->loadTimebans();
    });
    // quietSave is asked at the moment of saving, not when this is registered.
    m_lifecycle.setSaver(Save::Banlist, [this, tm] {
        m_banlist->SaveBanlist(m_lifecycle.quietSave());
        tm->saveTimebans();
    });
}

void Bot::setUpBnlsAndRealm() {
    m_bnls = std::make_unique<BnlsClient>(*this);
    m_realm = std::make_unique<RealmLogon>(*this);
    TCPConnection* net = m_connection.get();
    connect(net, &TCPConnection::bnlsDataArrived, m_bnls.get(), &BnlsClient::onData);
    connect(&net->sckBnls(), &Connection::connected, m_bnls.get(), &BnlsClient::reset);
    // A close by the peer and a socket error are handled alike.
    connect(&net->sckBnls(), &Connection::closedByPeer, m_bnls.get(),
            &BnlsClient::onConnectionLost);
    connect(&net->sckBnls(), &Connection::errorOccurred, m_bnls.get(),
            &BnlsClient::onConnectionLost);
    connect(net, &TCPConnection::mcpConnected, m_realm.get(), &RealmLogon::onMcpConnected);
    connect(net, &TCPConnection::mcpDataArrived, m_realm.get(), &RealmLogon::onMcpData);
    connect(&net->sckMCP(), &Connection::closedByPeer, m_realm.get(), &RealmLogon::onMcpClosed);
    // When the main connection drops, both helpers start over, so that a half-finished exchange
    // does not carry over into the next logon.
    connect(net, &TCPConnection::disconnected, m_bnls.get(), [this] {
        m_bnls->reset();
        m_realm->reset();
    });
    m_logon->setRealmStart([this] { m_realm->start(); });
    // These two replies come over the main connection, not the MCP socket, and so pass through the
    // dispatcher. The handlers need just the parsed packet and ignore the raw bytes.
    m_dispatcher->setHandler(RealmLogon::SID_QUERYREALMS2, [this](Packet& p, const QByteArray&) {
        return m_realm->onQueryRealms(p);
    });
    m_dispatcher->setHandler(RealmLogon::SID_LOGONREALMEX, [this](Packet& p, const QByteArray&) {
        return m_realm->onLogonRealmEx(p);
    });
}

void Bot::setChannelMembers(QAbstractItemModel* model) {
    // Null means "no list", yet views still get a model: the empty one. The signal carries the
    // pointer now in use, not the argument, so receivers need no null check.
    m_channelMembers = model ? model : m_noMembers.get();
    emit channelMembersChanged(m_channelMembers);
}

void Bot::setUpAccess() {
    m_unwiredQueue = std::make_unique<OutgoingQueuePort>();
    m_unwiredChannel = std::make_unique<ChannelPort>();
    m_unwiredProtections = std::make_unique<ProtectionPort>();
    m_users = std::make_unique<UserDatabase>(*this);
    m_safelist = std::make_unique<SafeList>(*this);
    m_tagBans = std::make_unique<TagBans>(*this);
    m_banlist = std::make_unique<BanList>(*this);
    m_recentBans = std::make_unique<RecentBans>(*this);
    m_banEnforcer = std::make_unique<BanEnforcer>(*this);
    m_ranks = std::make_unique<RankTable>(*this);
    m_clanRankSync = std::make_unique<ClanRankSync>(*this);
    // Must precede the registerWith calls: UserCommands, for one, fetches the registry from this
    // dispatcher at once.
    m_commands = std::make_unique<CommandDispatcher>(*this);
    CoreCommands::registerWith(*this);
    m_timebans = std::make_unique<TimebanTable>();
    ModerationCommands::registerWith(*this);
    m_lastSeen = std::make_unique<LastSeenList>(*this);
    LastSeenCommands::registerWith(*this);
    m_mail = std::make_unique<MailBox>(*this);
    MailCommands::registerWith(*this);
    MediaCommands::registerWith(*this);
    UserCommands::registerWith(*this);
    InfoCommands::registerWith(*this);
    BotControlCommands::registerWith(*this);
    ChatCommands::registerWith(*this);
    GreetIdleCommands::registerWith(*this);

    using Step = Lifecycle::LoadStep;
    using Save = Lifecycle::SaveStep;
    // Only registered here; the lifecycle runs loaders and savers at their steps, and each looks
    // up its object then.
    m_lifecycle.setLoader(Step::Users, [this] { m_users->LoadUsers(); });
    m_lifecycle.setLoader(Step::Safelist, [this] { m_safelist->LoadSafelist(); });
    m_lifecycle.setLoader(Step::Banlist, [this] { m_banlist->LoadBanlist(); });
    m_lifecycle.setSaver(Save::Users, [this] { m_users->SaveUsers(m_lifecycle.quietSave()); });
    m_lifecycle.setSaver(Save::Banlist,
                         [this] { m_banlist->SaveBanlist(m_lifecycle.quietSave()); });
    m_lifecycle.setSaver(Save::Safelist,
                         [this] { m_safelist->SaveSafelist(m_lifecycle.quietSave()); });
    m_lifecycle.setLoader(Step::LastSeen, [this] { m_lastSeen->LoadLastSeen(); });
    m_lifecycle.setSaver(Save::LastSeen,
                         [this] { m_lastSeen->SaveLastSeen(m_lifecycle.quietSave()); });
    // The rank table exists only while RanksFile is on and follows every settings load.
    m_settingsFile.setAfterLoad([this] {
        // Switching RanksFile off has to empty the table, or ranks from an earlier load would stay
        // in force.
        if (m_settings.RanksFile)
            m_ranks->LoadRanks();
        else
            m_ranks->clear();
        if (!m_settings.Enabled) // [LastSeen] Enabled
            m_lastSeen->clear();
    });
    // Typed lines: "/" lines are commands of the console (unanswered ones go to the
    // server as typed); anything else is said in the channel.
    setTypedLineHandler([this](const QString& line) {
        // Commands are dispatched even while offline; chat needs a connection, and "hello" typed
        // without one gives the orange notice. An empty line fails both later tests and does
        // nothing. The slash must be the first character: a line with a space before it is sent as
        // chat.
        if (line.startsWith(QLatin1Char('/')))
            m_commands->DispatchCommand(line, botName(), true, false, false, false);
        else if (!line.isEmpty() && m_connection->online())
            queuePort().queueAdd(line, 1);
        else if (!line.isEmpty())
            AddChat(QStringLiteral("Not connected to Battle.net."), Color::Orange);
    });
}

// The codes are compared as stored, in wire order: "VD2D" is D2DV and "PX2D" is D2XP read
// backwards. Until setLogonProduct has been called the product is empty and the answer is false.
bool Bot::isDiabloLogon() const {
    return m_logonProduct == QLatin1String("VD2D") || m_logonProduct == QLatin1String("PX2D");
}

// The body runs before any member is destroyed, so scripts still find every subsystem alive; the
// members then go in reverse order of declaration.
Bot::~Bot() {
    // Scripts go first: their close and Class_Terminate code may still call into the bot.
    ScriptSetup::tearDown(*this);
}

MediaPlayer& Bot::mediaPlayer() {
    if (m_mediaPlayer)
        return *m_mediaPlayer;
    // Made on first use and kept. A player handed in through setMediaPlayer takes precedence even
    // after this one exists, and handing in null brings this one back.
    if (!m_ownMediaPlayer) {
        // "Winamp" and "iTunes" choose the replies, not a player: the first one found.
        m_ownMediaPlayer = std::make_unique<MprisPlayer>(&MprisPlayer::sessionBus, [this] {
            // The setting is read whenever the player asks for the name, so a changed setting
            // needs no new player object. "Winamp" in any letter case gives an empty name, as an
            // empty setting does; " vlc " gives "vlc".
            const QString name = m_settings.Player.trimmed();
            if (name.compare(QLatin1String("Winamp"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("iTunes"), Qt::CaseInsensitive) == 0)
                return QString();
            return name;
        });
    }
    return *m_ownMediaPlayer;
}

// The file name is resolved against the program folder, so callers pass a relative name; WriteIni
// resolves it the same way.
QString Bot::ReadIni(const QString& section, const QString& key, const QString& file) const {
    return readIni(m_folder.filePath(file), section, key);
}

// Returns what writeIni returns; error may be null, which is its default in the header.
bool Bot::WriteIni(const QString& section, const QString& key, const QString& value,
                   const QString& file, QString* error) {
    return writeIni(m_folder.filePath(file), section, key, value, error);
}

// Without a handler the line is dropped. setUpAccess installs one during construction, and a later
// setTypedLineHandler call replaces it.
void Bot::submitTypedLine(const QString& line) {
    if (m_typedLineHandler) m_typedLineHandler(line);
}
