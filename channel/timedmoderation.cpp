#include "channel/timedmoderation.h"

#include "access/outgoingqueueport.h"
#include "access/ranktable.h"
#include "access/safelist.h"
#include "access/timebantable.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "channel/events.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "core/filesave.h"
#include "net/tcpconnection.h"

#include <QFile>

#include <limits>

namespace {

const QString kTimebanFile = QStringLiteral("timebans.txt");
constexpr qint64 kMaxTimebanFile = 16 * 1024 * 1024;
constexpr int kYellRun = 6; // the seventh capital in a run is a yell

// The shortest decimal form: "10", "1.5".
QString decimal(double value) { return QString::number(value, 'g', 15); }

bool isUpper(QChar c) { return c != c.toLower() && c == c.toUpper(); }
bool isLower(QChar c) { return c != c.toUpper() && c == c.toLower(); }

} // namespace

TimedModeration::TimedModeration(Bot& bot, AntiFlood& protections)
    : m_bot(bot), m_protections(protections), m_second(bot.timers().createTimer()),
      m_idle(bot.timers().createTimer()) {
    // This tick runs the protections' tick and grace periods itself.
    m_protections.setOwnTick(false);
    m_second->setInterval(kSecondMs);
    m_second->setCallback([this] { SecondTick(); });
    m_second->start();
    m_idle->setInterval(kIdleTickMs);
    m_idle->setCallback([this] { IdleTick(); });
    m_idle->start();
    m_savedRevision = m_bot.timebans().revision();
}

TimedModeration::~TimedModeration() = default;

void TimedModeration::resetState() {
    m_idleCounter = 0;
    m_designatePending = false;
    m_designateRefused = false;
    m_savedRevision = m_bot.timebans().revision();
}

void TimedModeration::queue(const QString& line, int priority) {
    m_bot.queuePort().queueAdd(line, priority);
}

// The tick -------------------------------------------------------------------------------

void TimedModeration::SecondTick() {
    m_protections.ProtectionTick();
    m_protections.PassLimitTick(); // grace periods and the open-channel window
    timebanTick();
    idleRemoval();
}

void TimedModeration::timebanTick() {
    TimebanTable& table = m_bot.timebans();
    // Only an operator can unban: without operator status (offline, or back in the
    // channel before the server gives it) a ban that is due waits for it.
    for (const QString& name : table.countDown(m_bot.channel().HasOps)) {
        queue("/unban " + name, 3);
        queue("/w " + name + " Your timeban has expired.", 1);
    }
    saveTimebansIfChanged();
}

void TimedModeration::idleRemoval() {
    const BotSettings& s = m_bot.settings();
    const ChannelList& list = m_bot.channelList();
    // Without operator status a kick only draws an error from the server.
    if (!s.RemoveIdles || list.Count() <= 1 || !m_bot.channel().HasOps)
        return;
    const std::uint32_t now = m_bot.clock().tickCount();
    const QString limit = decimal(s.IdleSeconds);
    for (int i = 1; i <= list.Count(); ++i) {
        const ChannelMember& m = list.member(i);
        if ((m.Flags & Events::kFlagOps) || m_bot.users().isBotName(m.Username))
            continue;
        const double idle = double(now - m.LastTalk) / 1000.0;
        if (idle < s.IdleSeconds)
            continue;
        m_bot.AddChat(m.Username + " " + decimal(idle), Color::White);
        if (s.BanIdles)
            queue("/ban " + m.Username + " " + limit + " seconds idle[Idle Ban]", 2);
        else
            queue("/kick " + m.Username + " " + limit + " seconds idle[Idle Kick]", 1);
    }
}

void TimedModeration::IdleTick() {
    const BotSettings& s = m_bot.settings();
    if (s.IdleMsg.isEmpty() || s.IdleTime == 0 || s.CommandMode == 0 || !s.IdleOn)
        return;
    const std::int64_t reached = std::int64_t(m_idleCounter + 1) * kIdleTickMs;
    ++m_idleCounter;
    if (reached >= s.IdleTime) {
        queue(ExpandGreetVariables(s.IdleMsg, QString(), 0), 1);
        m_idleCounter = 0;
    }
}

// Greeting -------------------------------------------------------------------------------

QString TimedModeration::ExpandGreetVariables(const QString& text, const QString& user,
                                              std::uint32_t ping) const {
    if (text.isEmpty())
        return text;
    QString out = text;
    out.replace(QLatin1String("^B"), m_bot.botName());
    if (!user.isEmpty())
        out.replace(QLatin1String("^U"), user);
    out.replace(QLatin1String("^P"), QString::number(ping));
    out.replace(QLatin1String("^T"), m_bot.clock().now().toString(QStringLiteral("hh:mm:ss")));
    out.replace(QLatin1String("^C"), m_bot.channel().channelName);
    out.replace(QLatin1String("^G"), m_bot.connection().values().varProduct);
    out.replace(QLatin1String("^V"), "v" + Lifecycle::versionText());
    return out;
}

bool TimedModeration::writeGreetIdle(const char* key, const QString& value) {
    QString error;
    if (m_bot.WriteIni(QStringLiteral("GreetIdle"), QLatin1String(key), value,
                       QStringLiteral("settings.ini"), &error))
        return true;
    m_bot.AddChat("Error writing settings.ini: " + error, Color::Orange);
    return false;
}

bool TimedModeration::SetGreetMessage(const QString& text) {
    m_bot.settings().GreetMsg = text;
    return writeGreetIdle("GreetMsg", text);
}

bool TimedModeration::SetIdleMessage(const QString& text) {
    m_bot.settings().IdleMsg = text;
    return writeGreetIdle("IdleMsg", text);
}

void TimedModeration::GreetUser(const QString& name, std::uint32_t ping, int access) {
    const BotSettings& s = m_bot.settings();
    if (m_bot.channel().FloodMode > 0 || !s.GreetOn || s.CommandMode == 0)
        return;
    if (s.RanksFile && access != 0) {
        const QString rankName = m_bot.users().GetRank(name);
        const RankRecord rank = rankName.isEmpty() ? RankRecord{} : m_bot.ranks().find(rankName);
        if (!rank.name.isEmpty()) {
            const QString greeting = ExpandGreetVariables(rank.greeting, name, ping);
            if (!greeting.isEmpty())
                queue(greeting, 1);
            return;
        }
    }
    if (!s.GreetMsg.isEmpty())
        queue(ExpandGreetVariables(s.GreetMsg, name, ping), 1);
}

// Quiet time and yells -------------------------------------------------------------------

bool TimedModeration::CheckQuietTime(const QString& speaker, const QString& text) {
    (void)text;
    const BotSettings& s = m_bot.settings();
    if (!s.QuietTime || m_bot.safelist().IsSafelisted(speaker) || !m_bot.channel().HasOps ||
        m_bot.users().isBotName(speaker))
        return false;
    switch (s.QTPun) {
    case 1:
        queue("/kick " + speaker + " Quiet Time", 2);
        return true;
    case 2:
        queue("/ban " + speaker + " Quiet Time", 3);
        return true;
    case 3:
        m_bot.commands().DispatchCommand("/Timeban " + speaker + " 1 Quiet Time", m_bot.botName(),
                                         true, false, false, false);
        return true;
    default:
        return false;
    }
}

bool TimedModeration::CheckYell(const QString& speaker, const QString& text) {
    const BotSettings& s = m_bot.settings();
    if (!m_bot.channel().HasOps || m_bot.users().isBotName(speaker) || !s.KoY ||
        m_bot.safelist().IsSafelisted(speaker))
        return false;
    int run = 0;
    for (const QChar c : text) {
        if (isUpper(c))
            ++run;
        else if (isLower(c))
            run = 0;
        if (run > kYellRun)
            break;
    }
    if (run <= kYellRun)
        return false;
    if (s.KoYK)
        queue("/kick " + speaker + " Kick on Yell", 2);
    else if (!s.KoYB)
        m_bot.commands().DispatchCommand("/Timeban " + speaker + " 1 Remove on Yell is activated.",
                                         m_bot.botName(), true, false, false, false);
    else
        queue("/ban " + speaker + " Ban on Yell", 3);
    return true;
}

// The heir -------------------------------------------------------------------------------

bool TimedModeration::DesignateHeir(const QString& requested) {
    Events& events = m_bot.events();
    if (!events.designatedHeir().isEmpty() || !m_bot.channel().HasOps)
        return false;
    const ChannelList& list = m_bot.channelList();
    QString name = requested;
    if (name.isEmpty()) {
        for (int i = 1; i <= list.Count() && name.isEmpty(); ++i) {
            const ChannelMember& m = list.member(i);
            if (!(m.Flags & Events::kFlagOps) && !m_bot.users().isBotName(m.Username) &&
                m_bot.users().GetFlags(m.Username).contains('d', Qt::CaseInsensitive))
                name = m.Username;
        }
        if (name.isEmpty())
            return false;
    }
    events.setDesignatedHeir(name);
    // On a server without /designate a rejoin would only give operator status away, so
    // after its refusal neither is sent; the heir is still remembered and told.
    if (list.FindMember(name).Flags < 2 && !m_designateRefused) {
        queue("/designate " + name, 2);
        m_designatePending = true;
    }
    if (list.oneOps() && !m_designateRefused)
        queue(QStringLiteral("/rejoin"), 2);
    else
        queue("/w " + name + " You have been designated (Flag D)", 1);
    return true;
}

bool TimedModeration::ShouldRejoinForOps() const {
    if (m_designateRefused || !m_bot.channel().HasOps || !m_bot.channelList().oneOps())
        return false;
    const QString channel = m_bot.channel().channelName;
    return channel.compare("op " + m_bot.botName(), Qt::CaseInsensitive) == 0;
}

void TimedModeration::noteServerError(const QString& text) {
    if (!m_designatePending || m_designateRefused)
        return;
    if (text.trimmed().compare(QLatin1String("Unknown command."), Qt::CaseInsensitive) != 0)
        return;
    m_designatePending = false;
    m_designateRefused = true;
    m_bot.AddChat(QStringLiteral("[Bot] This server does not support /designate; no heir will "
                                 "be designated on it."),
                  Color::Orange);
}

// timebans.txt ---------------------------------------------------------------------------

void TimedModeration::loadTimebans() {
    const QString path = m_bot.folder().filePath(kTimebanFile);
    if (!QFile::exists(path))
        return;
    QByteArray data;
    QString error;
    if (!readWholeFile(path, &data, kMaxTimebanFile, &error)) {
        m_bot.AddChat("Error reading timebans.txt: " + error, Color::Orange);
        return;
    }
    const qint64 now = m_bot.clock().now().toSecsSinceEpoch();
    TimebanTable& table = m_bot.timebans();
    int skipped = 0;
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const qint64 end = words.size() == 2 ? words[1].toLongLong(&ok) : 0;
        if (!ok) {
            ++skipped; // a line cut short by a crash, or not ours
            continue;
        }
        // Ended while the bot was away: lifted on the first tick.
        const qint64 left = std::clamp<qint64>(end - now, 1, std::numeric_limits<std::int32_t>::max());
        table.AddTimeban(words[0], std::int32_t(left));
    }
    if (skipped > 0)
        m_bot.AddChat("timebans.txt: " + QString::number(skipped) + " unreadable line(s) skipped",
                      Color::Orange);
    m_savedRevision = table.revision();
}

bool TimedModeration::saveTimebans() {
    const qint64 now = m_bot.clock().now().toSecsSinceEpoch();
    QByteArray data;
    for (const TimebanTable::Entry& e : m_bot.timebans().entries())
        if (!e.name.isEmpty())
            data += e.name.toUtf8() + ' ' + QByteArray::number(now + e.seconds) + "\r\n";
    QString error;
    m_savedRevision = m_bot.timebans().revision();
    if (!saveFileAtomically(m_bot.folder().filePath(kTimebanFile), data, &error)) {
        m_bot.AddChat("Error saving timebans.txt: " + error, Color::Orange);
        return false;
    }
    return true;
}

void TimedModeration::saveTimebansIfChanged() {
    if (m_bot.timebans().revision() != m_savedRevision)
        saveTimebans();
}
