#include "channel/events.h"

#include "access/banenforcer.h"
#include "access/outgoingqueueport.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/developeraccounts.h"
#include "channel/protectionport.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "core/text.h"
#include "net/bnetdispatcher.h"
#include "net/logon.h"
#include "net/packet.h"
#include "net/tcpconnection.h"

#include <algorithm>
#include <exception>

namespace {

// Below this access a user counts as a guest (IgnoreGuests).
constexpr int kGuestAccess = 20;

const QString kSweepUnavailable = QStringLiteral(
    "[Bot] The channel that you attempted to ban was unavailible for viewing therefore "
    "your request was unable to be completed.");

// Statstrings start with the product code as it travels, reversed ("RATS" for STAR).
QString productOf(const QString& statstring) {
    QString product = statstring.left(4);
    std::reverse(product.begin(), product.end());
    return product;
}

bool isWarcraft3(const QString& reversedProduct) {
    static const QStringList codes = {"WAR3", "W3XP", "3RAW", "PX3W"};
    return codes.contains(reversedProduct, Qt::CaseInsensitive);
}

// Trims blanks only: an emote keeps its tabs and other white space.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Runs one step whose failure must not stop the steps after it.
template <typename Step> void runIgnoringFailure(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

struct RealmPrefix {
    const char* prefix;
    const char* realm;
};

// Host names of the four classic gateways, then the address blocks their servers had.
constexpr RealmPrefix kRealmPrefixes[] = {
    {"useast.battle.net", "useast"}, {"uswest.battle.net", "uswest"},
    {"europe.battle.net", "europe"}, {"asia.battle.net", "asia"},
    {"63.240.202.", "useast"},       {"63.241.83.", "uswest"},
    {"213.248.106.", "europe"},      {"211.233.0.", "asia"},
};

} // namespace

Events::Events(Bot& bot) : m_bot(bot) {
    bot.dispatcher().setHandler(0x0F,
                                [this](Packet& p, const QByteArray&) { return OnChatEvent(p); });
    bot.logon().setEnteredChat([this] { OnEnteredChat(); });
    QObject::connect(&bot.connection(), &TCPConnection::channelListCleared, &bot,
                     [this] { m_bot.channelList().Clear(); });
    bot.windowText().setCaptionSource(WindowText::ChannelTab, [this] {
        return WindowText::channelCaption(m_bot.channel().channelName, m_bot.channelList().Count());
    });
}

void Events::resetState() {
    m_realm.clear();
    m_gateway.clear();
    m_lastWhisperedCommand.clear();
    m_designatedHeir.clear();
}

// Decoding ---

ChatEvent Events::decode(Packet& p) {
    ChatEvent e;
    e.id = std::uint32_t(p.GetDWORD());
    e.flags = std::uint32_t(p.GetDWORD());
    e.ping = std::uint32_t(p.GetDWORD());
    p.Skip(12);
    e.rawName = decodeText(p.GetString());
    e.text = decodeText(p.GetString());
    const qsizetype star = e.rawName.indexOf(QLatin1Char('*'));
    e.name = star < 0 ? e.rawName : e.rawName.mid(star + 1);
    return e;
}

bool Events::OnChatEvent(Packet& p) {
    handle(decode(p));
    return true;
}

void Events::handle(const ChatEvent& e) {
    switch (e.id) {
    case ShowUser:
        OnShowUser(e.name, e.flags, e.text, e.ping);
        break;
    case Join:
        if (m_bot.protections().handlesJoins()) {
            m_bot.protections().joinPreChecks(e.name, e.rawName);
            m_bot.protections().OnUserJoin(e.name, e.rawName, e.flags, e.text, e.ping);
        } else {
            onPlainJoin(e.name, e.flags, e.text, e.ping);
        }
        break;
    case Leave:
        OnUserLeave(e.name, e.flags);
        break;
    case WhisperFrom:
        OnWhisperFrom(e.name, e.flags, e.text);
        break;
    case Talk:
        OnTalk(e.name, e.flags, e.text, e.ping);
        break;
    case ChannelJoined:
        OnChannelJoined(e.text);
        break;
    case FlagsUpdate:
        OnFlagsUpdate(e.name, e.flags, e.text, e.ping);
        break;
    case WhisperSent:
        OnWhisperSent(e.name, e.flags, e.text);
        break;
    case Info:
        OnServerInfo(e.text);
        break;
    case Error:
        OnServerError(e.text);
        break;
    case Emote:
        OnEmote(e.name, e.flags, e.text);
        break;
    default:
        // Broadcasts, the channel-full, missing and restricted answers, and whatever a
        // server adds: nothing to show.
        break;
    }
}

// Shared steps ---

bool Events::withinJoinFilter(const QString& name) const {
    const std::int32_t delay = m_bot.settings().FloodFilterDelay;
    if (delay <= 0) return false;
    const ProtectionPort& protections = m_bot.protections();
    if (name.compare(protections.LastJoinName(), Qt::CaseInsensitive) != 0) return false;
    const std::uint32_t since = m_bot.clock().tickCount() - protections.LastJoinTick();
    return since < std::uint32_t(delay);
}

bool Events::ignoredSpeaker(const QString& name) const {
    if (m_bot.channel().FloodMode > 0) return true;
    return m_bot.settings().IgnoreGuests && m_bot.users().GetAccess(name) < kGuestAccess;
}

void Events::raise(const char* event, const QVariantList& args) {
    if (m_hooks.RaiseScriptEvent) m_hooks.RaiseScriptEvent(QString::fromLatin1(event), args);
}

void Events::updateLastSeen(const QString& name) {
    if (m_hooks.UpdateLastSeen) m_hooks.UpdateLastSeen(name);
}

bool Events::designateHeir(const QString& name) {
    return m_hooks.DesignateHeir && m_hooks.DesignateHeir(name);
}

bool Events::shouldRejoinForOps() const {
    return m_hooks.ShouldRejoinForOps && m_hooks.ShouldRejoinForOps();
}

bool Events::isDeveloperSpeaker(const QString& name) const {
    const QString lower = name.toLower();
    for (const QLatin1String& dev : developerAccountNames()) {
        if (lower == dev || lower.contains(dev + QLatin1Char('@'))) return true;
    }
    return false;
}

// Handlers ---

void Events::OnTalk(const QString& name, std::uint32_t flags, const QString& text,
                    std::uint32_t ping) {
    if (text.compare(QLatin1String("mmm."), Qt::CaseInsensitive) == 0 && isDeveloperSpeaker(name))
        m_bot.queuePort().queueAdd(
            "/w " + name + " Tarrow v" + Lifecycle::versionText() + " (Quillon Edition)", 4);

    ProtectionPort& protections = m_bot.protections();
    if (protections.SpamDrop()) return;
    protections.CheckFastTalk(name);
    if (!m_bot.safelist().IsSafelisted(name)) {
        protections.CheckRepeat(name, text);
        protections.CheckSpam(name);
    }
    if (withinJoinFilter(name)) return;

    if (flags == kFlagOps) {
        m_bot.AddChat('<' + name + '>', Color::White, true);
    } else {
        m_bot.AddChat(QStringLiteral("<"), Color::Silver, true);
        m_bot.AddChat(name, Color::Yellow, true);
        m_bot.AddChat(QStringLiteral(">"), Color::Silver, true);
    }
    m_bot.AddChat(text, Color::White);

    if (m_hooks.CheckQuietTime && m_hooks.CheckQuietTime(name, text)) return;
    if (m_hooks.CheckYell && m_hooks.CheckYell(name, text)) return;
    m_bot.commands().DispatchCommand(text, name, false, false, false, false);
    if (ignoredSpeaker(name)) return;
    m_bot.channelList().Spoke(name);
    updateLastSeen(name);
    if (hasScripts()) raise("Event_Usertalk", {name, flags, text, ping});
}

void Events::OnEmote(const QString& name, std::uint32_t flags, const QString& rawText) {
    ProtectionPort& protections = m_bot.protections();
    if (protections.SpamDrop()) return;
    protections.CheckFastTalk(name);
    protections.CheckRepeat(name, rawText);
    protections.CheckSpam(name);
    const QString text = trimBlanks(rawText);
    if (withinJoinFilter(name)) return;

    m_bot.AddChat('<' + name + ' ' + text + '>', flags == kFlagOps ? Color::White : Color::Yellow);

    if (m_hooks.CheckQuietTime && m_hooks.CheckQuietTime(name, text)) return;
    if (m_hooks.CheckYell && m_hooks.CheckYell(name, text)) return;
    m_bot.commands().DispatchCommand(text, name, false, false, false, false);
    if (ignoredSpeaker(name)) return;
    updateLastSeen(name);
    if (hasScripts()) raise("Event_UserEmote", {name, flags, text});
}

void Events::OnWhisperFrom(const QString& name, std::uint32_t flags, const QString& text) {
    runIgnoringFailure([&] { m_bot.protections().CheckPasswordWhisper(text, name); });
    if (m_bot.protections().SpamDrop()) return;
    if (m_bot.settings().CommandMode == 2 && m_hooks.HandleGameMessage) {
        bool taken = false;
        runIgnoringFailure([&] { taken = m_hooks.HandleGameMessage(name, text); });
        if (taken) return;
    }

    m_bot.AddChat("<From " + name + '>', Color::Yellow, true);
    m_bot.AddChat(text, Color::Silver);

    m_bot.setLastWhisperer(name);
    m_lastWhisperedCommand = text.startsWith(m_bot.commands().trigger()) ? text : QString();
    if (!m_bot.users().isBotName(name))
        m_bot.commands().DispatchCommand(text, name, false, true, true, false);
    if (ignoredSpeaker(name)) return;
    const QString forwardTo = m_bot.settings().ForwardWhisper;
    if (!forwardTo.isEmpty())
        m_bot.queuePort().queueAdd("/w " + forwardTo + ' ' + name + ": " + text, 1);
    updateLastSeen(name);
    if (hasScripts()) raise("Event_WhisperFromUser", {name, flags, text});
}

void Events::OnWhisperSent(const QString& name, std::uint32_t flags, const QString& text) {
    m_bot.AddChat("<To " + name + '>', Color::Green, true);
    m_bot.AddChat(text, Color::Silver);
    if (hasScripts()) raise("Event_WhisperToUser", {name, flags, text});
}

void Events::OnChannelJoined(const QString& channel) {
    m_bot.channelList().Clear();
    m_designatedHeir.clear();

    m_bot.AddChat(QStringLiteral("Joined Channel: "), Color::Cyan, true);
    m_bot.AddChat(channel, Color::Magenta);

    ChannelState& state = m_bot.channel();
    state.channelName = channel;
    state.HasOps = false;
    m_bot.windowText().setCaption(channel);

    TCPConnection& net = m_bot.connection();
    if (net.loggedOn()) {
        const QString product = net.values().varProduct;
        const QString where = isWarcraft3(product) ? m_gateway : m_realm;
        m_bot.windowText().setTitle(WindowText::connectedTitle(product, m_bot.botName(), where));
        const std::uint32_t now = m_bot.clock().tickCount();
        const double seconds = double(now - net.connectStartTime()) / 1000.0;
        m_bot.AddChat("Total connection time: " + QString::number(seconds, 'g', 15) + " seconds.",
                      Color::Silver);
        m_bot.queue().flood().resetClock(now);
        net.setLoggedOn(false);
    }
    if (hasScripts()) raise("Event_ChannelJoin", {channel});
}

void Events::OnShowUser(const QString& name, std::uint32_t flags, const QString& statstring,
                        std::uint32_t ping) {
    const QString product = productOf(statstring);
    m_bot.channelList().AddUser(name, std::int32_t(ping), product, flags, statstring);
    if ((flags & kFlagSquelched) && m_bot.settings().IPBan)
        m_bot.protections().ProtectBan(name, QStringLiteral("IP Ban"), true);
    if (m_bot.users().isBotName(name)) {
        if (flags & kOperatorFlags) m_bot.channel().HasOps = true;
        if (designateHeir(QString()) && shouldRejoinForOps())
            m_bot.queuePort().queueAdd(QStringLiteral("/rejoin"), 2);
        if (m_hooks.SetBotFlags) m_hooks.SetBotFlags(flags);
    }
    updateLastSeen(name);
    if (hasScripts())
        raise("Event_UserInChannel",
              {name, flags, m_bot.channelList().FindMember(name).ParsedStatString, ping, product,
               statstring});
}

void Events::OnFlagsUpdate(const QString& name, std::uint32_t flags, const QString& statstring,
                           std::uint32_t ping) {
    if ((flags & kFlagSquelched) && m_bot.settings().IPBan)
        m_bot.protections().ProtectBan(name, QStringLiteral("IP Ban"), true);

    ChannelList& list = m_bot.channelList();
    ChannelMember member = list.FindMember(name);
    if (!member.Username.isEmpty()) {
        member.Flags = flags;
        if (ping != 0) member.Ping = std::int32_t(ping);
        list.ReplaceMember(name, member);
        // The statstring and what its description gives; AddUser leaves the rest alone.
        if (!statstring.isEmpty()) list.AddUser(name, 0, QString(), 0, statstring);
        list.DrawChannelList();
    }

    const bool isBot = m_bot.users().isBotName(name);
    if (flags & kFlagOps) {
        m_bot.AddChat(QStringLiteral(">>"), Color::Cyan, true);
        m_bot.AddChat(name, Color::Yellow, true);
        m_bot.AddChat(QStringLiteral(" has acquired ops."), Color::Cyan);
        if (!m_designatedHeir.isEmpty() && name.compare(m_designatedHeir, Qt::CaseInsensitive) == 0)
            m_designatedHeir.clear();
    }
    if (isBot && (flags & kOperatorFlags)) m_bot.channel().HasOps = true;
    if (isBot) {
        designateHeir(QString());
        if (m_hooks.SetBotFlags) m_hooks.SetBotFlags(flags);
    }
    if (!m_designatedHeir.isEmpty() && shouldRejoinForOps())
        m_bot.queuePort().queueAdd(QStringLiteral("/rejoin"), 2);
    if (hasScripts()) raise("Event_FlagUpdate", {name, flags, ping, statstring});
}

void Events::OnUserLeave(const QString& name, std::uint32_t flags) {
    ProtectionPort& protections = m_bot.protections();
    protections.CheckFastLeave(name);
    m_bot.channelList().DelUser(name);
    protections.ForgetPending(name);
    if (protections.MassLoadDrop()) return;
    m_bot.channelList().DrawChannelList();
    m_bot.queue().QueueDropBans(name);
    if (withinJoinFilter(name)) return;
    if (m_bot.settings().JoinLeaveMsg) {
        m_bot.AddChat(QStringLiteral(">> "), Color::Red, true);
        m_bot.AddChat(name, Color::Silver, true);
        m_bot.AddChat(QStringLiteral(" has left the channel. "), Color::Red);
    }
    if (ignoredSpeaker(name)) return;
    updateLastSeen(name);
    if (!m_designatedHeir.isEmpty() && name.compare(m_designatedHeir, Qt::CaseInsensitive) == 0) {
        m_designatedHeir.clear();
        designateHeir(QString());
    }
    if ((flags & kFlagOps) && shouldRejoinForOps() && !m_designatedHeir.isEmpty())
        m_bot.queuePort().queueAdd(QStringLiteral("/rejoin"), 2);
    if (hasScripts()) raise("Event_UserLeaves", {name, flags});
}

void Events::OnServerInfo(const QString& text) {
    runIgnoringFailure([&] { m_bot.AddChat(text, Color::Cyan); });
    runIgnoringFailure([&] { m_bot.banEnforcer().HandleBanNotice(text); });
    runIgnoringFailure([&] { raise("Event_ServerInfo", {text}); });
}

void Events::OnServerError(const QString& text) {
    ProtectionPort& protections = m_bot.protections();
    if (protections.channelSweepWaiting()) {
        protections.endChannelSweep();
        m_bot.AddChat(kSweepUnavailable, Color::Orange);
    }
    m_bot.AddChat(text, Color::Orange);
    if (m_hooks.ServerError) m_hooks.ServerError(text);
    // A quota server's drop: the line goes again.
    m_bot.queue().noteServerError(text);
    if (hasScripts()) raise("Event_ServerError", {text});
}

// A join while nobody else handles joins: the user is listed and the join shown.
void Events::onPlainJoin(const QString& name, std::uint32_t flags, const QString& statstring,
                         std::uint32_t ping) {
    const QString product = productOf(statstring);
    ChannelList& list = m_bot.channelList();
    list.AddUser(name, std::int32_t(ping), product, flags, statstring);
    QString display = list.FindMember(name).ParsedStatString;
    if (flags & kFlagSquelched) display += QLatin1String("[Squelched]");
    if (flags & kFlagOps) display += QLatin1String("[Ops]");
    if (flags & kFlagUdpPlug) display += QLatin1String("[UDP Plug]");
    if (flags & kFlagBlizzRep) display += QLatin1String("[Blizz Rep]");
    if (m_bot.settings().JoinLeaveMsg) {
        m_bot.AddChat(QStringLiteral(">> "), Color::Red, true);
        m_bot.AddChat(name, Color::Silver, true);
        m_bot.AddChat(" (" + QString::number(ping) + "ms)", Color::Silver, true);
        m_bot.AddChat(" has joined the channel. " + display, Color::Red);
    }
    if (hasScripts()) {
        const int access = m_bot.users().GetAccess(name);
        raise("Event_UserJoins",
              {name, flags, display, statstring, product, list.FindMember(name).Clan, ping,
               QString::number(access), m_bot.safelist().IsSafelisted(name), true});
    }
}

// Entering chat ---

QString Events::realmOf(const QString& serverAddress) {
    for (const RealmPrefix& r : kRealmPrefixes) {
        if (serverAddress.startsWith(QLatin1String(r.prefix), Qt::CaseInsensitive))
            return QLatin1String(r.realm);
    }
    return {};
}

QString Events::gatewayOf(const QString& realm) {
    if (realm == QLatin1String("useast")) return QStringLiteral("Azeroth");
    if (realm == QLatin1String("uswest")) return QStringLiteral("Lordaeron");
    if (realm == QLatin1String("europe")) return QStringLiteral("Northrend");
    if (realm == QLatin1String("asia")) return QStringLiteral("Kalimdor");
    return realm;
}

void Events::OnEnteredChat() {
    m_realm = realmOf(m_bot.profile().server);
    m_gateway = gatewayOf(m_realm);
    TCPConnection& net = m_bot.connection();
    const QString product = net.values().varProduct;
    if (isWarcraft3(product) && m_hooks.CreateClan) m_hooks.CreateClan();

    m_bot.channelList().Clear();
    if (m_hooks.ClearSocialViews) m_hooks.ClearSocialViews();
    m_bot.queuePort().addFloodBudget(kEnteredChatFloodCharge);
    m_bot.queue().noteConnectionStarted(net.values().varServer);
    net.setOnline(true);
    if (hasScripts()) raise("Event_LoggedOn", {m_bot.botName(), product, m_realm, m_gateway});
    net.packetBuffer().SendBNCSPacket(SID_FRIENDSLIST);
}
