/*
 * Answers the script host's questions and carries out its requests by passing the calls on to the
 * parts of the bot that own the data. Nothing is cached here: values are read at the moment of the
 * call, so two calls can differ once events have run in between. Lookups of a single user, member,
 * friend or clan member give an empty optional when the name matches nothing. Connecting,
 * disconnecting and the profile packet go through the bot's one TCPConnection, and pumpEvents lets
 * the bot go on working while a script waits.
 */
#include "scripting/botscriptport.h"

#include "access/banlist.h"
#include "access/outgoingqueueport.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/channellist.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "channel/antiflood.h"
#include "channel/joinhandling.h"
#include "net/packetbuffer.h"
#include "net/tcpconnection.h"
#include "social/clan.h"
#include "social/friendslist.h"
#include "social/profilelookup.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {
constexpr std::uint8_t kSidWriteUserData = 0x27;
}

void BotScriptPort::addChat(const QString& text, Rgb color, bool saveLine) {
    m_bot.AddChat(text, color, saveLine);
}

void BotScriptPort::queueAdd(const QString& line, int priority) {
    m_bot.queuePort().queueAdd(line, priority);
}

int BotScriptPort::queueCount() const { return m_bot.queue().QueueCount(); }

QString BotScriptPort::botName() const { return m_bot.botName(); }
QString BotScriptPort::channelName() const { return m_bot.channel().channelName; }
QString BotScriptPort::trigger() const { return m_bot.commands().trigger(); }
bool BotScriptPort::isOnline() const { return m_bot.connection().online(); }

int BotScriptPort::access(const QString& name) const { return m_bot.users().GetAccess(name); }

std::optional<ScriptBotPort::UserEntry> BotScriptPort::userEntry(const QString& name) const {
    const UserDatabase& users = m_bot.users();
    // Tested first because the getters below return plain values that are not checked for a miss.
    // A listed user with access 0 thus stays distinct from an unknown name, which gives nullopt.
    if (!users.contains(name)) return std::nullopt;
    return UserEntry{users.GetAccess(name), users.GetFlags(name), users.GetRank(name)};
}

bool BotScriptPort::canActOn(const QString& speaker, const QString& target) const {
    return m_bot.users().CanActOn(speaker, target);
}

bool BotScriptPort::isSafelisted(const QString& name) const {
    return m_bot.safelist().IsSafelisted(name);
}

bool BotScriptPort::isBanlisted(const QString& name) const {
    return m_bot.banlist().IsBanlisted(name);
}

QStringList BotScriptPort::memberNames() const {
    const ChannelList& list = m_bot.channelList();
    QStringList names;
    // Members are numbered from 1, so the loop includes Count() itself: with three members it
    // reads 1, 2 and 3.
    for (int i = 1; i <= list.Count(); ++i)
        names << list.member(i).Username;
    return names;
}

std::optional<ChannelMember> BotScriptPort::member(const QString& name) const {
    ChannelMember m = m_bot.channelList().FindMember(name);
    // FindMember returns a plain member, not an optional, so its answer is checked here. An empty
    // Username counts as not found, and a name that differs in more than case is refused: asking
    // for "Foo" accepts "FOO" but not "Foobar".
    if (m.Username.isEmpty() || m.Username.compare(name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return m;
}

QStringList BotScriptPort::wildcardMembers(const QString& pattern) const {
    return m_bot.channelList().WildCardChannel(pattern, true);
}

bool BotScriptPort::isChannelBanned(const QString& name) const {
    return m_bot.channelList().isBanned(name);
}

std::optional<ScriptBotPort::FriendEntry> BotScriptPort::friendEntry(const QString& name) const {
    // Case is ignored and the first match in list order wins.
    for (const Friendslist::Entry& e : m_bot.friendsList().entries())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return FriendEntry{e.name, e.productText, e.statusText, e.locationText, e.locationName};
    return std::nullopt;
}

QStringList BotScriptPort::clanMembers() const {
    const War3Parse* clan = m_bot.clan().parse();
    // Without a parser object the script gets an empty list, not an error.
    return clan ? clan->cl().NameArray() : QStringList();
}

std::optional<ScriptBotPort::ClanMemberEntry> BotScriptPort::clanMember(const QString& name) const {
    const War3Parse* clan = m_bot.clan().parse();
    // The order matters: the pointer is tested before it is used, and contains runs before find,
    // whose result is not tested afterwards.
    if (!clan || !clan->cl().contains(name)) return std::nullopt;
    const ClanMember m = clan->cl().find(name);
    return ClanMemberEntry{m.name, m.rank, m.status, m.location};
}

void BotScriptPort::requestProfile(const QString& name) {
    m_bot.profileLookup().requestProfile(name, false);
}

void BotScriptPort::requestUserStats(const QString& name, bool frozenThrone) {
    m_bot.profileLookup().requestUserStats(name, frozenThrone);
}

bool BotScriptPort::designateRejoinRunning() const {
    const auto& running = m_bot.antiFlood().joins().hooks().designateRejoinRunning;
    // An unset hook tests false and is not called, so the answer is then that no rejoin is
    // running.
    return running && running();
}

void BotScriptPort::dispatchCommand(const QString& line, const QString& speaker, bool console,
                                    bool whispered, bool privateReply, bool silent) {
    // The four adjacent bools must keep this order, as a swapped pair would still compile.
    m_bot.commands().DispatchCommand(line, speaker, console, whispered, privateReply, silent);
}

void BotScriptPort::connect() { m_bot.connection().Connect(); }
// Takes the same path as the Disconnect menu entry, with the script's text in place of the default
// one.
void BotScriptPort::disconnect(const QString& text) { m_bot.connection().disconnectCommand(text); }
void BotScriptPort::writeOwnProfile(const QList<QPair<QByteArray, QByteArray>>& fields) {
    // This is the connection's shared buffer, so no other packet may be half built in it when this
    // runs. The inserts up to the send form one message and must stay together in this order.
    PacketBuffer& p = m_bot.connection().packetBuffer();
    p.InsertDWORD(1); // one account
    p.InsertDWORD(std::uint32_t(fields.size()));
    p.InsertNTString(QByteArray()); // the bot's own account
    // The keys go out as one block and the values as a second, in the same order, so the receiver
    // pairs them by position: two fields give key 1, key 2, value 1, value 2. Merging the two
    // loops would break that layout.
    for (const auto& f : fields)
        p.InsertNTString(f.first);
    for (const auto& f : fields)
        p.InsertNTString(f.second);
    p.SendBNCSPacket(kSidWriteUserData);
}

void BotScriptPort::closeProgram() { m_bot.lifecycle().closeSequence(); }

QString BotScriptPort::programFolder() const { return m_bot.folder().root(); }

QString BotScriptPort::configPath() const {
    const QString name = m_bot.profiles().activeName();
    // With no active profile the path is an empty string, and filePath is not asked.
    return name.isEmpty() ? QString() : m_bot.profiles().filePath(name);
}

QString BotScriptPort::readIni(const QString& section, const QString& key,
                               const QString& file) const {
    return m_bot.ReadIni(section, key, file);
}

void BotScriptPort::writeIni(const QString& section, const QString& key, const QString& value,
                             const QString& file) {
    QString error;
    // A failed write shows up in the chat view only; the script gets no result to test.
    if (!m_bot.WriteIni(section, key, value, file, &error))
        m_bot.AddChat("Could not write " + file + ": " + error, Color::Orange);
}

const BotSettings& BotScriptPort::settings() const { return m_bot.settings(); }
void BotScriptPort::reloadSettings() { m_bot.settingsFile().LoadSettings(); }
const ConnectionProfile& BotScriptPort::profile() const { return m_bot.profile(); }
bool BotScriptPort::loadMode() const { return m_bot.channel().LoadMode; }
int BotScriptPort::reconnectMinutes() const { return m_bot.connection().reconnectCountdown(); }

std::uint32_t BotScriptPort::tickCount() const { return m_bot.clock().tickCount(); }
QDateTime BotScriptPort::now() const { return m_bot.clock().now(); }
TimerFactory& BotScriptPort::timers() { return m_bot.timers(); }

void BotScriptPort::pumpEvents(int ms) {
    QEventLoop loop;
    // Set before exec, since the quit must arrive while the loop runs. A negative wait such as -5
    // becomes 0, which still gives the loop a short run.
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    // Blocks the caller but not the bot: timers, socket data and other slots run inside this
    // nested loop and may call back into this port. State read before the call, such as the member
    // list or the online flag, may be out of date after it.
    loop.exec();
}
