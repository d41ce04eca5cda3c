/*
 * Takes a user who joins the channel through the checks that may remove them, then through the
 * member list, display, hooks and greeting. joinPreChecks decides first, from the EFP state, the
 * safelist and the ban lists, and leaves its answer in m_joinUnhandled; OnUserJoin starts from
 * that value, so it has to run second. The flag is true while no step has acted on the joiner, and
 * the steps here that run in OnUserJoin only ever clear it. That keeps a joiner who is already
 * banned from getting a second ban or a greeting, while the member list still records them.
 */
#include "channel/joinhandling.h"

#include "access/banenforcer.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "net/statstringdescription.h"
#include "channel/events.h"

namespace {

// Users at or above this access owe no channel password.
constexpr int kPasswordExemptAccess = 80;
// Below this access load mode and the WarCraft III level rules remove a joining user.
constexpr int kMemberAccess = 20;

// The whole number a text begins with (0 when it begins with none), as the statstring's
// level field is read.
std::int64_t leadingWholeNumber(const QString& text) {
    // "12 wins" gives 12, while "-5" gives 0 because the loop stops at the sign, so the result is
    // never negative.
    std::int64_t value = 0;
    for (QChar c : text) {
        // The size test comes before the multiplication, so the value ends at 10,000,000,009 at
        // most and cannot overflow 64 bits.
        if (!c.isDigit() || value > 1'000'000'000)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

struct ClientBan {
    const char* product;
    // A pointer to the setting that switches this ban on, read through the current settings at
    // each join, so a changed setting applies from the next join.
    bool BotSettings::*on;
    // Appended straight to the name in the ban line, hence the leading space.
    const char* text;
    int priority;
};

// Products are spelled in reading order, as OnUserJoin leaves them after its reversal. STAR and
// JSTR share one setting.
const ClientBan kClientBans[] = {
    {"WAR3", &BotSettings::WC3, " WarCraft III Clientban", 3},
    {"W3XP", &BotSettings::TFT, " WarCraft III: TFT Clientban", 3},
    {"STAR", &BotSettings::SC, " StarCraft Clientban", 4},
    {"JSTR", &BotSettings::SC, " StarCraft Clientban", 4},
    {"SEXP", &BotSettings::BW, " StarCraft: BW Clientban", 3},
    {"D2DV", &BotSettings::D2, " Diablo II Clientban", 3},
    {"D2XP", &BotSettings::LoD, " Diablo II: LoD Clientban", 3},
    {"W2BN", &BotSettings::WC2, " WarCraft II Clientban", 3},
};

} // namespace

JoinHandling::JoinHandling(Bot& bot, AntiFlood& protections)
    : m_bot(bot), m_protections(protections) {}

void JoinHandling::queue(const QString& line, int priority) {
    m_bot.queue().QueueAdd(line, priority);
}

// Every path assigns m_joinUnhandled, so nothing carries over from the previous joiner.
void JoinHandling::joinPreChecks(const QString& name, const QString& rawName) {
    const bool safelisted = m_bot.safelist().IsSafelisted(name);
    if (m_protections.efpFirstArmed()) {
        // Past the queue and at once: the first of a flood of joins is the one that
        // announced it.
        m_bot.queue().SendChatLine("/ban " + rawName + " EFP First", false);
        m_bot.AddChat(QStringLiteral("EFP First Sent"), Color::White);
        // Disarmed after one ban, so the next joiner goes through the normal mode below.
        m_protections.setEfpFirstArmed(false);
        SendQueue& queue = m_bot.queue();
        (void)queue.FloodDelay(60);
        // The ban bypassed the queue, so its cost is added by hand; otherwise later lines would be
        // timed as if it had not been sent. At 14 ms a unit, 250 units take 3.5 seconds to drain.
        queue.flood().charge(250);
        if (safelisted)
            queue.QueueAdd("/unban " + rawName, 3);
        m_joinUnhandled = false;
        return;
    }
    if (safelisted) {
        m_joinUnhandled = true;
        return;
    }
    switch (m_bot.channel().EfpMode) {
    case 0: {
        // Each check runs only while the ones before it have not acted, so one joiner is not
        // banned by several lists.
        m_joinUnhandled = !m_protections.CheckRejoin(name);
        if (m_joinUnhandled)
            m_joinUnhandled = !m_bot.banEnforcer().AutoBan(name);
        if (m_joinUnhandled)
            m_joinUnhandled = !m_bot.banEnforcer().CheckBanlist(name);
        // Asked even when a check above has already acted.
        if (m_protections.CheckMassLoad()) {
            m_protections.ProtectBan(name, QStringLiteral("LoadProtect"), true);
            m_joinUnhandled = false;
        }
        break;
    }
    case 1:
        // Direct bans stop once the budget reaches 300. Counting only the 200 charged here and no
        // draining, two joiners are banned at once (0, then 200) and the third, at 400, goes to
        // ProtectBan.
        if (m_bot.queue().flood().budget() > 299) {
            m_protections.ProtectBan(name, QStringLiteral("EFP"), false);
        } else {
            m_bot.queue().SendChatLine("/ban " + rawName + " EFP", false);
            m_bot.AddChat(QStringLiteral("EFP Sent"), Color::White);
            m_bot.queue().flood().charge(200);
        }
        m_joinUnhandled = false;
        break;
    default:
        // Full lockdown without checks: nothing is done for joining users, whatever an
        // earlier join left behind.
        m_joinUnhandled = false;
        break;
    }
}

void JoinHandling::OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                              const QString& statstring, std::uint32_t ping) {
    (void)rawName;
    const BotSettings& s = m_bot.settings();
    const ChannelState& channel = m_bot.channel();
    const int access = m_bot.users().GetAccess(name);
    bool safelisted = m_bot.safelist().IsSafelisted(name);
    // Pings arrive as unsigned 32 bits; spoofers send negative ones.
    const std::int64_t signedPing = std::int32_t(ping);

    if (m_joinUnhandled)
        m_joinUnhandled = !m_protections.CheckBotBan(name, signedPing, flags);
    // Does not depend on m_joinUnhandled: a user with this flag is passed on even if a check has
    // acted.
    if (access > 0 && m_bot.users().GetFlags(name).contains('d', Qt::CaseInsensitive) &&
        m_hooks.designateHeir)
        m_hooks.designateHeir(name);
    if (access < kPasswordExemptAccess && m_joinUnhandled && !safelisted)
        m_joinUnhandled = !m_protections.CheckChannelPassword(name);

    // Lockdown (and load mode, which is a lockdown at the member level).
    const bool lockdown = channel.LockdownAccess >= 1 || channel.LoadMode;
    if (channel.HasOps && m_joinUnhandled && lockdown && !safelisted) {
        // An explicit lockdown level takes precedence over load mode. With LockdownAccess 50,
        // access 49 is removed and 50 stays; with load mode alone, 19 is removed and 20 stays.
        const bool below = channel.LockdownAccess >= 1
                               ? access < channel.LockdownAccess
                               : access < kMemberAccess;
        if (below) {
            queue(channel.LoadMode ? "/ban " + name : "/ban " + name + " [Lockdown]", 3);
            m_joinUnhandled = false;
        }
    }

    // The product code arrives reversed: "3RAW" becomes "WAR3". An empty statstring gives an empty
    // product, which matches no rule below.
    QString product = statstring.left(4);
    std::reverse(product.begin(), product.end());

    if (m_protections.MassLoadDrop() ||
        (channel.FloodMode == 2 && !safelisted && !m_bot.loggingEnabled() && !s.ChatWindow)) {
        // The member list must stay complete even when display, client rules and hooks are
        // skipped.
        m_bot.channelList().AddUser(name, std::int32_t(ping), product, flags, statstring);
        return;
    }

    const StatstringDescription described = StatstringDescription::describe(statstring);
    QString display = described.text;
    if (product == QLatin1String("WAR3") || product == QLatin1String("W3XP"))
        war3Rules(name, statstring, described.clan, described.level, access, safelisted);

    if (flags & Events::kFlagSquelched) {
        display += QStringLiteral("[Squelched]");
        if (safelisted) {
            queue("/unsquelch " + name, 2);
            m_bot.AddChat("[" + name + "] unsquelched/unipbanned (safelist)", Color::Yellow);
        } else if (s.IPBan && m_joinUnhandled) {
            // Only a ban that went out ends the join: without operator status the joiner
            // still gets the client ban, greeting and mail notice.
            if (m_protections.protectBanIssued(name, QStringLiteral("IP Ban"), true))
                m_joinUnhandled = false;
        }
    }
    if (flags & Events::kFlagOps)
        display += QStringLiteral("[Ops]");
    if (flags & Events::kFlagUdpPlug)
        display += QStringLiteral("[UDP Plug]");
    if (flags & Events::kFlagBlizzRep)
        display += QStringLiteral("[Blizz Rep]");

    // Done even for a joiner whose ban is only queued, and before the rejoin filter returns, so a
    // filtered user is still listed.
    m_bot.channelList().AddUser(name, std::int32_t(ping), product, flags, statstring);

    // The same user rejoining faster than the filter delay is not shown again.
    if (m_protections.rejoinCount() >= 2 && !safelisted && s.FloodFilterDelay > 0 &&
        std::int32_t(m_protections.LastJoinTick() - m_protections.prevJoinTick()) <
            s.FloodFilterDelay)
        return;

    if (s.JoinLeaveMsg) {
        m_bot.AddChat(QStringLiteral(">> "), Color::Red, true);
        m_bot.AddChat(name, Color::Silver, true);
        // The signed value is shown: 4294967295 reads as -1ms.
        m_bot.AddChat(" (" + QString::number(signedPing) + "ms)", Color::Silver, true);
        m_bot.AddChat(" has joined the channel. " + display, Color::Red);
    }

    if (s.Clientban && channel.HasOps && !safelisted)
        clientBan(name, product);
    if (m_hooks.designateRejoinRunning && m_hooks.designateRejoinRunning())
        m_joinUnhandled = false;

    if (m_hooks.userJoins) {
        const JoinEvent event{name,          flags,   display,
                              statstring,    product, described.clan,
                              ping,          QString::number(access),
                              safelisted};
        // Called for handled joiners too; the second argument tells the receiver which case it is.
        m_hooks.userJoins(event, m_joinUnhandled);
    }
    if (!m_joinUnhandled)
        return;
    if (channel.FloodMode > 0)
        m_joinUnhandled = false;
    if (access <= 0 && s.IgnoreGuests)
        return;
    if (m_hooks.lastSeen)
        m_hooks.lastSeen(name);
    // Command mode 0 still updates last-seen but sends neither greeting nor mail notice.
    if (s.CommandMode == 0)
        return;
    if (m_hooks.greetUser)
        m_hooks.greetUser(name, ping, access);
    const int unread = m_hooks.countUnreadMail ? m_hooks.countUnreadMail(name.toLower()) : 0;
    if (unread > 0)
        queue("/w " + name + " You have *" + QString::number(unread) +
                  "* new messages.  Type !inbox to read.",
              1);
}

// Changes `safelisted` for the caller: a user safelisted here by clan tag also escapes the level
// rules, client bans and IP ban later in the same join.
void JoinHandling::war3Rules(const QString& name, const QString& statstring, const QString& clan,
                             const QString& levelText, int access, bool& safelisted) {
    const BotSettings& s = m_bot.settings();
    const bool hasOps = m_bot.channel().HasOps;
    if (!clan.isEmpty() && !s.AutoSafeTag.isEmpty() &&
        clan.compare(s.AutoSafeTag, Qt::CaseInsensitive) == 0 && !safelisted) {
        m_bot.safelist().AddToSafelist(name);
        m_bot.AddChat("[" + name + "] AutoSafelisted (Clan Tag: " + clan + ")", Color::Yellow);
        safelisted = true;
    }

    // Text without a leading number counts as level 0, below any positive limit. A limit of 0
    // switches its rule off, since no level is negative.
    const std::int64_t level = leadingWholeNumber(levelText);
    const bool removable = access < kMemberAccess && !safelisted && hasOps;
    // With LevelBan 10 and LevelKick 15, an unhandled level 8 is banned, 12 is kicked and 15 goes
    // on to the clan tag check.
    if (level < s.LevelBan && m_joinUnhandled) {
        if (removable) {
            if (!s.LevelMessage.isEmpty())
                queue("/ban " + name + " " + s.LevelMessage, 1);
            else
                queue("/ban " + name + " [LevelBan (" + QString::number(s.LevelBan) + ")]", 2);
            m_joinUnhandled = false;
        }
    } else if (level < s.LevelKick) {
        if (removable) {
            if (!s.LevelMessage.isEmpty())
                queue("/kick " + name + " " + s.LevelMessage, 1);
            else
                queue("/kick " + name + " [LevelKick (" + QString::number(s.LevelKick) + ")]",
                      2);
            m_joinUnhandled = false;
        }
    } else if (m_joinUnhandled && !safelisted) {
        m_joinUnhandled = !m_bot.banEnforcer().CheckTagBans(name, clan);
    }

    if (!s.Peonban || !m_joinUnhandled || !hasOps || safelisted)
        return;
    const QStringList words = statstring.split(' ');
    // The third word is the level. A statstring with fewer than three words is left alone, and the
    // size test must come first because the other two index the list.
    if (words.size() < 3 || !words[1].startsWith('1') || leadingWholeNumber(words[2]) >= s.PBExempted)
        return;
    // Closes the bracket that both messages open: level 5 with PBExempted 10 ends as "[ 5/10 ]".
    const QString need = words[2] + "/" + QString::number(s.PBExempted) + " ]";
    // The timed form goes through the command dispatcher under the bot's own name, with PBTBLength
    // as its duration; the plain ban goes straight to the queue.
    if (s.PeonbanTB)
        m_bot.commands().DispatchCommand("/tb " + name + " " + QString::number(s.PBTBLength) +
                                             " Peon Removal. Levels needed for entry: [ " + need,
                                         m_bot.botName(), true, false, false, false);
    else
        queue("/ban " + name + " Peon Removal. Level needed for entry: [ " + need, 1);
    m_joinUnhandled = false;
}

void JoinHandling::clientBan(const QString& name, const QString& product) {
    const BotSettings& s = m_bot.settings();
    for (const ClientBan& ban : kClientBans) {
        // Tested on each pass, so it covers both a joiner handled earlier and one banned by the
        // previous entry.
        if (!m_joinUnhandled)
            return;
        if (product == QLatin1String(ban.product) && s.*ban.on) {
            queue("/ban " + name + ban.text, ban.priority);
            m_joinUnhandled = false;
        }
    }
}
