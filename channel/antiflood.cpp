#include "channel/antiflood.h"

#include "access/banlist.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"

#include <algorithm>

namespace {

// Whether less than `ms` milliseconds have passed from tick `since` to tick `now`,
// across a wrap of the tick count.
bool within(std::uint32_t now, std::uint32_t since, int ms) {
    return std::int32_t(now - since) < ms;
}

// Whether more than `ms` milliseconds have passed from `since` to `now`.
bool after(std::uint32_t now, std::uint32_t since, int ms) {
    return std::int32_t(now - since) > ms;
}

// A flood of talk, counted in tenths so that the sums stay exact: each line adds 0.4,
// each second takes one away; above 22 (56 lines within a second) the drop protection
// starts, at 10 or less it stops.
constexpr int kSpamPerLine = 4;
constexpr int kSpamPerSecond = 10;
constexpr int kSpamDropOn = 220;
constexpr int kSpamDropOff = 100;
constexpr int kSpamDropHold = 300;
constexpr int kMassLoadDropOn = 23;
constexpr int kMassLoadDropOff = 13;
// Where a counter is set when its drop protection switches on, so that it stays on for
// some quiet seconds.
constexpr int kDropHold = 30;

constexpr int kSpamRunMs = 700;
constexpr int kFastTalkMs = 200;
constexpr int kFastRejoinMs = 800;
constexpr int kFastLeaveMs = 300;

// A ban sent past the queue: allowed below this outstanding charge, and charged so.
constexpr std::int64_t kDirectBanBudget = 250;
constexpr int kDirectBanCharge = 240;

constexpr int kSweepTimerMs = 500;
constexpr int kHistoryDropSeconds = 8;

QString trueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The second blank-separated word of a line, the user of a "/ban user reason" line.
QString banTarget(const QString& line) {
    return line.section(QLatin1Char(' '), 1, 1).toLower();
}

} // namespace

AntiFlood::AntiFlood(Bot& bot)
    : m_bot(bot), m_joins(std::make_unique<JoinHandling>(bot, *this)),
      m_sweepTimer(bot.timers().createTimer()), m_tick(bot.timers().createTimer()) {
    m_sweepTimer->setInterval(kSweepTimerMs);
    m_sweepTimer->setCallback([this] {
        endSweep(QStringLiteral("[Bot] Done entering channel sweep into bot's queue."));
    });
    m_tick->setInterval(1000);
    m_tick->setCallback([this] {
        ProtectionTick();
        PassLimitTick();
    });
    m_tick->start();
    bot.queue().setBanQueueHooks(SendQueue::BanQueueHooks{
        [this] { BanQueueStep(); },
        [this] { m_banQueue.fill(QString()); },
        [this](const QString& needle) {
            // Smart ban: a user who left needs no ban; later entries move up.
            auto kept = std::remove_if(m_banQueue.begin(), m_banQueue.end(), [&](const QString& l) {
                return !l.isEmpty() && l.toLower().startsWith(needle);
            });
            std::fill(kept, m_banQueue.end(), QString());
        }});
    bot.channelList().setLoadModeSwitch([this](bool on) { SetLoadMode(on); });
}

AntiFlood::~AntiFlood() {
    m_bot.queue().setBanQueueHooks({});
    m_bot.channelList().setLoadModeSwitch({});
}

void AntiFlood::resetState() {
    m_joins->setJoinUnhandled(true);
    m_lastJoinName.clear();
    m_lastJoinTick = 0;
    m_prevJoinTick = 0;
    m_rejoinCount = 0;
    m_efpFirstArmed = false;
    m_lastSpeaker.clear();
    m_speakerRun = 0;
    m_runClock = 0;
    m_spamTenths = 0;
    m_spamDrop = false;
    m_history.fill(QString());
    m_tickCounter = 0;
    m_massLoadCounter = 0;
    m_massLoadDrop = false;
    m_banQueue.fill(QString());
    m_passwordMode = 0;
    m_authorised = QStringList();
    m_passLimits = std::vector<PassLimit>();
    m_passwordBanned.fill(QString());
    m_openChannelSeconds = 0;
    m_sweepMode = SweepMode::None;
    m_sweepAccess = 0;
    m_sweepTimer->stop();
    m_sweepTimer->setInterval(kSweepTimerMs);
    m_tick->setInterval(1000);
    m_tick->setEnabled(m_ownTick);
}

void AntiFlood::setOwnTick(bool on) {
    m_ownTick = on;
    m_tick->setEnabled(on);
}

void AntiFlood::queueLine(const QString& line, int priority) {
    m_bot.queue().QueueAdd(line, priority);
}

void AntiFlood::sendNow(const QString& line) { m_bot.queue().SendChatLine(line, false); }

// ProtectBan -----------------------------------------------------------------------------

void AntiFlood::ProtectBan(const QString& name, const QString& reason, bool queueWhenBusy) {
    protectBanIssued(name, reason, queueWhenBusy);
}

bool AntiFlood::protectBanIssued(const QString& name, const QString& reason, bool queueWhenBusy) {
    // "*name" is the account form of Diablo II logons: it bans the account "name". The
    // bot's own account joins when it is logged on a second time (another character).
    qsizetype star = 0;
    while (star < name.size() && name[star] == QLatin1Char('*'))
        ++star;
    const QString account = name.mid(star);
    if (!m_bot.channel().HasOps || account.isEmpty() || m_bot.users().isBotName(account) ||
        m_bot.safelist().IsSafelisted(name) || m_bot.safelist().IsSafelisted(account))
        return false;
    const QString user = m_bot.isDiabloLogon() && !name.startsWith('*') ? '*' + name : name;
    FloodModel& flood = m_bot.queue().flood();
    bool issued = false;
    if (flood.budget() < kDirectBanBudget) {
        sendNow("/ban " + user + ' ' + reason);
        flood.charge(kDirectBanCharge);
        issued = true;
    } else if (queueWhenBusy) {
        BanQueueAdd(m_bot.channel().LoadMode ? "/ban " + user : "/ban " + user + ' ' + reason);
        issued = true;
    }
    // The working name, as the join checks look it up again.
    m_bot.recentBans().AddRecentBan(name);
    return issued;
}

void AntiFlood::BanQueueAdd(const QString& text) {
    const QString line = text.left(kMaxBanLine);
    const QString target = banTarget(line);
    int free = 0;
    for (; free < kBanSlots; ++free) {
        const QString& slot = m_banQueue[std::size_t(free)];
        if (slot.isEmpty())
            break;
        if (slot == line || banTarget(slot) == target)
            return; // this user's ban already waits
    }
    if (free >= kBanSlotsUsed) {
        queueLine(line, 4);
        return;
    }
    m_banQueue[std::size_t(free)] = line;
    if (m_banQueue[1].isEmpty() && m_bot.channel().LoadMode) {
        // Under a load of bots the first ban waits a random moment, so the bans do not
        // arrive in the rhythm the flooders expect.
        Timer& timer = m_bot.queue().timer();
        const int delay = int(m_bot.random().bounded(1001));
        timer.stop();
        timer.setInterval(delay);
        timer.start();
        m_bot.AddChat("Random Delay:" + QString::number(delay), Color::White);
        return;
    }
    BanQueueStep();
}

void AntiFlood::BanQueueStep() {
    if (m_banQueue[0].isEmpty())
        return;
    SendQueue& queue = m_bot.queue();
    const int delay = queue.lineDelay(m_banQueue[0], int(m_banQueue[0].size()));
    if (delay != 0) {
        queue.timer().stop();
        queue.timer().setInterval(delay);
        queue.timer().start();
        return;
    }
    const QString line = m_banQueue[0];
    std::move(m_banQueue.begin() + 1, m_banQueue.end(), m_banQueue.begin());
    m_banQueue.back().clear();
    sendNow(line);
    queue.flood().noteLineSent(m_bot.clock().tickCount(), false);
    if (m_bot.channel().LoadMode)
        queue.countLoadModeSend(QStringLiteral("[Bot] (LoadMode):  Que Delayed"));
}

// Speech ---------------------------------------------------------------------------------

bool AntiFlood::CheckBotBan(const QString& name, std::int64_t ping, std::uint32_t flags) {
    if (!m_bot.settings().BotBan)
        return false;
    QString reason;
    if (ping <= 1)
        reason = QStringLiteral("BotBan-PingSpoof(Low)");
    else if (ping >= 3000)
        reason = QStringLiteral("BotBan-PingSpoof(High)");
    else if (flags & 0x10)
        reason = QStringLiteral("BotBan-LagPlug");
    else
        return false;
    ProtectBan(name, reason, true);
    return true;
}

bool AntiFlood::CheckSpam(const QString& name) {
    m_spamTenths += kSpamPerLine;
    if (m_spamTenths > kSpamDropOn && !m_spamDrop) {
        m_bot.AddChat(QStringLiteral("Spamming detected; drop protection enabled!"), Color::Magenta);
        m_spamDrop = true;
        m_spamTenths = kSpamDropHold;
    }
    if (!m_bot.settings().SpamBan)
        return false;
    const QString lowered = name.toLower();
    const std::uint32_t now = m_bot.clock().tickCount();
    if (lowered != m_lastSpeaker) {
        m_lastSpeaker = lowered;
        m_speakerRun = 1;
        m_runClock = now;
        return false;
    }
    ++m_speakerRun;
    if (m_speakerRun > 2) {
        if (within(now, m_runClock, kSpamRunMs)) {
            ProtectBan(lowered, QStringLiteral("SpamBan"), true);
            return true;
        }
        m_speakerRun = 1;
        m_runClock = now;
    }
    return false;
}

bool AntiFlood::CheckRepeat(const QString& name, const QString& text) {
    const int mode = m_bot.settings().RepeatBan;
    if (mode == 0)
        return false;
    const QString lowered = text.toLower();
    if (lowered.isEmpty())
        return false;
    const QString trigger = m_bot.commands().trigger();
    int count = lowered.size() > 4 && !lowered.startsWith(trigger.toLower()) ? 0 : -1;
    bool banned = false;
    for (const QString& seen : m_history)
        if (seen == lowered)
            ++count;
    if (count >= 2) {
        ProtectBan(name, QStringLiteral("RepeatBan"), true);
        banned = true;
    } else if (mode == 2 && m_bot.users().GetAccess(name) < 20 && lowered.size() > 4 &&
               (lowered.left(18) == m_history[0].left(18) || lowered == m_history[0] ||
                lowered == m_history[1])) {
        ProtectBan(name, QStringLiteral("MimicBan"), true);
        banned = true;
    }
    std::move_backward(m_history.begin(), m_history.end() - 1, m_history.end());
    m_history[0] = lowered;
    return banned;
}

bool AntiFlood::CheckFastTalk(const QString& name) {
    if (!m_bot.settings().FastTalkBan || name.compare(m_lastJoinName, Qt::CaseInsensitive) != 0 ||
        !within(m_bot.clock().tickCount(), m_lastJoinTick, kFastTalkMs))
        return false;
    ProtectBan(name, QStringLiteral("Fast Join/Talk"), true);
    return true;
}

// Joins and leaves ------------------------------------------------------------------------

bool AntiFlood::CheckRejoin(const QString& name) {
    if (!m_bot.settings().RejoinBan)
        return false;
    const std::uint32_t now = m_bot.clock().tickCount();
    const int floodMode = m_bot.channel().FloodMode;
    if (name.compare(m_lastJoinName, Qt::CaseInsensitive) != 0) {
        m_lastJoinName = name;
        m_rejoinCount = 0;
        m_lastJoinTick = 0;
    } else {
        ++m_rejoinCount;
        if (floodMode == 0 && within(now, m_lastJoinTick, kFastRejoinMs)) {
            ProtectBan(name, QStringLiteral("FastRejoin"), true);
            return true;
        }
        if (m_rejoinCount + floodMode > 3) {
            ProtectBan(name, QStringLiteral("Rejoin Ban"), floodMode == 0);
            return true;
        }
    }
    m_prevJoinTick = m_lastJoinTick;
    m_lastJoinTick = now;
    return false;
}

bool AntiFlood::CheckMassLoad() {
    ++m_massLoadCounter;
    if (m_massLoadCounter > kMassLoadDropOn && !m_massLoadDrop) {
        m_bot.AddChat(QStringLiteral("Rejoin/MassLoad Detection - Drop Protection Enabled"),
                      Color::Magenta);
        m_massLoadDrop = true;
        m_massLoadCounter = kDropHold;
    }
    return m_bot.settings().MassLoadBan && m_massLoadCounter > 10 - m_bot.channel().FloodMode;
}

void AntiFlood::CheckFastLeave(const QString& name) {
    if (name.compare(m_lastJoinName, Qt::CaseInsensitive) != 0 ||
        !within(m_bot.clock().tickCount(), m_lastJoinTick, kFastLeaveMs))
        return;
    m_bot.AddChat(QStringLiteral("Fast join/leave, watchout boy!"), Color::White);
    if (m_bot.channel().FloodMode == 2 && m_bot.queue().flood().budget() < 350) {
        m_efpFirstArmed = true;
        m_bot.AddChat(QStringLiteral("Time to beat down"), Color::White);
    }
}

void AntiFlood::joinPreChecks(const QString& name, const QString& rawName) {
    m_joins->joinPreChecks(name, rawName);
}

void AntiFlood::OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                           const QString& statstring, std::uint32_t ping) {
    m_joins->OnUserJoin(name, rawName, flags, statstring, ping);
}

// Password protection ------------------------------------------------------------------

int AntiFlood::passLimitSeconds(const QString& name) const {
    const QString lowered = name.toLower();
    for (const PassLimit& p : m_passLimits)
        if (p.name == lowered)
            return p.seconds;
    return -1;
}

bool AntiFlood::CheckChannelPassword(const QString& name) {
    if (m_passwordMode == 0)
        return false;
    const QString lowered = name.toLower();
    if (m_authorised.contains(lowered))
        return false;
    const QString whisper = "/w " + lowered + " Whisper pass to gain access to channel";
    if (m_passwordMode == 1) {
        if (passLimitSeconds(lowered) < 0) {
            const PassLimit entry{lowered, m_bot.settings().PassDelay};
            auto free = std::find_if(m_passLimits.begin(), m_passLimits.end(),
                                     [](const PassLimit& p) { return p.name.isEmpty(); });
            if (free != m_passLimits.end())
                *free = entry;
            else
                m_passLimits.push_back(entry);
        }
        queueLine(whisper, 1);
        return false;
    }
    ProtectBan(lowered, QStringLiteral("Password Protection"), true);
    queueLine(whisper, 1);
    std::move_backward(m_passwordBanned.begin(), m_passwordBanned.end() - 1,
                       m_passwordBanned.end());
    m_passwordBanned[0] = lowered;
    return true;
}

void AntiFlood::CheckPasswordWhisper(const QString& text, const QString& name) {
    const QString& password = m_bot.settings().Password;
    if (password.isEmpty() || text != password)
        return;
    AuthorizeUser(name);
    if (m_passwordMode == 3) {
        queueLine(QStringLiteral("/clan public"), 3);
        m_openChannelSeconds = m_bot.settings().PassDelay;
    }
}

void AntiFlood::AuthorizeUser(const QString& name) {
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || m_authorised.contains(lowered))
        return;
    m_authorised.append(lowered);
    ForgetPending(lowered);
    if (std::find(m_passwordBanned.begin(), m_passwordBanned.end(), lowered) !=
        m_passwordBanned.end())
        queueLine("/unban " + lowered, 3);
}

void AntiFlood::ForgetPending(const QString& name) {
    const QString lowered = name.toLower();
    for (PassLimit& p : m_passLimits)
        if (p.name == lowered)
            p = PassLimit{};
}

void AntiFlood::PassLimitTick() {
    if (m_passwordMode == 1) {
        for (PassLimit& p : m_passLimits) {
            if (p.name.isEmpty())
                continue;
            if (--p.seconds <= 1) {
                const QString name = p.name;
                p = PassLimit{};
                ProtectBan(name, QStringLiteral("Pass Limit Exceeded"), true);
            }
        }
    }
    if (m_openChannelSeconds > 0 && --m_openChannelSeconds == 0)
        queueLine(QStringLiteral("/clan private"), 4);
}

// The channel sweep -------------------------------------------------------------------

void AntiFlood::StartChannelSweep(const QString& channel, int access, SweepMode mode) {
    m_sweepMode = mode;
    m_sweepAccess = access;
    queueLine("/who " + channel, 3);
}

void AntiFlood::endSweep(const QString& notice) {
    if (m_sweepMode == SweepMode::None)
        return;
    if (m_sweepMode == SweepMode::BanAndList || m_sweepMode == SweepMode::SquelchAndList)
        m_bot.banlist().SaveBanlist(false);
    m_sweepMode = SweepMode::None;
    m_sweepAccess = 0;
    m_sweepTimer->stop();
    m_bot.AddChat(notice, 0x80FF80);
}

void AntiFlood::endChannelSweep() {
    endSweep(QStringLiteral("[Bot] Done Entering Channel-Sweep into BotQue"));
}

void AntiFlood::ChannelSweepLine(const QString& text) {
    if (m_sweepMode == SweepMode::None || text.left(16) == QLatin1String("Users in channel"))
        return;
    const QStringList names = text.split(QStringLiteral(", "));
    const bool single = !text.contains(' ');
    if (names.size() <= 1 && !single) {
        endChannelSweep(); // some other server line: the list is over
        return;
    }
    if (!m_sweepTimer->isActive())
        m_sweepTimer->start();
    const bool ban = m_sweepMode != SweepMode::Squelch;
    const bool squelch = m_sweepMode == SweepMode::Squelch || m_sweepMode == SweepMode::SquelchAndList;
    const bool list = m_sweepMode == SweepMode::BanAndList || m_sweepMode == SweepMode::SquelchAndList;
    for (QString name : names) {
        name = name.trimmed();
        // An operator is listed as [NAME]; the checks below need the name itself.
        if (name.size() >= 2 && name.startsWith('[') && name.endsWith(']') &&
            name == name.toUpper())
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty() || m_bot.users().isBotName(name) ||
            m_bot.users().GetAccess(name) >= m_sweepAccess || m_bot.safelist().IsSafelisted(name))
            continue;
        if (ban)
            queueLine("/ban " + name, 2);
        if (squelch)
            queueLine("/squelch " + name, 1);
        if (list)
            m_bot.banlist().AddToBanlist(name, QStringLiteral("[Channel Shitlited]"));
    }
    if (single)
        endChannelSweep();
}

// The tick, the status ----------------------------------------------------------------

void AntiFlood::ProtectionTick() {
    SendQueue& queue = m_bot.queue();
    queue.DrainFloodBudget();
    if (queue.text(0).isEmpty() && !queue.text(1).isEmpty())
        queue.QueuePop();
    const std::uint32_t now = m_bot.clock().tickCount();
    if (after(now, m_lastJoinTick, 1000))
        m_efpFirstArmed = false;
    if (after(now, m_lastJoinTick, 2000))
        m_rejoinCount = 0;
    ++m_tickCounter;
    m_massLoadCounter = std::max(0, m_massLoadCounter - 1);
    m_rejoinCount = std::max(0, m_rejoinCount - 1);
    m_spamTenths = std::max(0, m_spamTenths - kSpamPerSecond);
    if (m_massLoadCounter < kMassLoadDropOff && m_massLoadDrop) {
        m_bot.AddChat(QStringLiteral("Drop Protection Disabled"), Color::Magenta);
        m_massLoadDrop = false;
        m_bot.channelList().DrawChannelList();
    }
    if (m_spamTenths <= kSpamDropOff && m_spamDrop) {
        m_bot.AddChat(QStringLiteral("Spam Drop Protection Disabled"), Color::Magenta);
        m_bot.channelList().DrawChannelList();
        m_spamDrop = false;
    }
    if (m_tickCounter >= kHistoryDropSeconds) {
        // The history forgets its oldest line every eight seconds.
        for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
            if (!it->isEmpty()) {
                it->clear();
                break;
            }
        }
        m_tickCounter = 0;
    }
}

QString AntiFlood::ProtectionStatus() const {
    const BotSettings& s = m_bot.settings();
    const ChannelState& c = m_bot.channel();
    return "OPS:>>   FloodMode: " + QString::number(c.FloodMode) + ";  SpamBan: " +
           trueFalse(s.SpamBan) + ";  RejoinBan: " + trueFalse(s.RejoinBan) +
           ";  MassLoadBan: " + trueFalse(s.MassLoadBan) + "\r\nOPS:>>  RepeatBan: " +
           QString::number(s.RepeatBan) + ";  FastTalkBan: " + trueFalse(s.FastTalkBan) +
           ";  IgnoreGuests: " + trueFalse(s.IgnoreGuests) + ";  SmartBan: " +
           trueFalse(s.SmartBan) + ";  IPBan: " + trueFalse(s.IPBan) + ";  BotBan: " +
           trueFalse(s.BotBan) + "\r\nOPS:>>  EFP: " + QString::number(c.EfpMode) +
           ";  Lockdown Access: " + QString::number(c.LockdownAccess) +
           "; LoadMode: " + trueFalse(c.LoadMode) + " (Upper): " + QString::number(s.LoadUpper) +
           " (Lower): " + QString::number(s.LoadLower);
}

bool AntiFlood::scriptingWanted() const {
    return m_bot.ReadIni(QStringLiteral("Options"), QStringLiteral("VBScripting"),
                         QStringLiteral("settings.ini"))
               .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void AntiFlood::ProtectionPreset(bool on) {
    BotSettings& s = m_bot.settings();
    s.SpamBan = s.RejoinBan = s.MassLoadBan = s.FastTalkBan = s.IPBan = s.IgnoreGuests = true;
    if (on) {
        s.RepeatBan = 1;
        s.BotBan = true;
        if (m_scriptingSwitch)
            m_scriptingSwitch(false);
    } else {
        s.RepeatBan = 0;
        if (m_scriptingSwitch && scriptingWanted())
            m_scriptingSwitch(true);
    }
}

void AntiFlood::SetLoadMode(bool on) {
    m_bot.channel().LoadMode = on;
    const BotSettings& s = m_bot.settings();
    if (on) {
        if (m_scriptingSwitch)
            m_scriptingSwitch(false);
        m_bot.AddChat("[Bot] Loadmode enabled (" + QString::number(s.LoadUpper) +
                          " users in channel)",
                      Color::Yellow);
        return;
    }
    queueLine("Loadmode disabled (" + QString::number(s.LoadLower) + " users in channel)", 1);
    if (scriptingWanted()) {
        if (m_scriptingSwitch)
            m_scriptingSwitch(true);
        m_bot.AddChat(QStringLiteral("[Bot] VBScripting re-enabled."), Color::Yellow);
    }
}
