#include "commands/moderationcommands.h"

#include "access/banenforcer.h"
#include "access/banlist.h"
#include "access/channelport.h"
#include "access/outgoingqueueport.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/timebantable.h"
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "commands/commandtext.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

using commandtext::kSilent;
using commandtext::kUnhandled;
using commandtext::word;

const QString kRefused = QStringLiteral("That user has higher access or is safelisted");
const QString kNoOps = QStringLiteral("I don't have ops.");
const QString kListRefused =
    QStringLiteral("You do not have sufficient access or the user is safelisted");
// The list commands that change the banlist or tag bans need this level, whatever
// Access.ini allows.
constexpr int kListLevel = 70;
constexpr double kDefaultTimebanMinutes = 10;

// The argument after its first `count` words, untrimmed ("" when there is no more).
QString untrimmedAfter(const QString& argument, int count) {
    return argument.section(QLatin1Char(' '), count);
}

bool isWildcard(const QString& target, bool percentToo) {
    return target.contains(QLatin1Char('*')) || (percentToo && target.contains(QLatin1Char('%')));
}

// The shortest decimal form: "10", "1.5".
QString decimal(double value) { return QString::number(value, 'g', 15); }

} // namespace

void ModerationCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<ModerationCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    using Method = QString (ModerationCommands::*)(CommandContext&);
    const auto add = [&](Set set, const QStringList& words, Method method) {
        registry.add(set, words, [self, method](CommandContext& ctx) { return (*self.*method)(ctx); });
    };
    add(Set::Moderation, {"ban", "b"}, &ModerationCommands::ban);
    add(Set::Moderation, {"kick", "k", "boot"}, &ModerationCommands::kick);
    add(Set::Moderation, {"squelch", "ignore"}, &ModerationCommands::squelch);
    add(Set::Moderation, {"unsquelch", "unignore"}, &ModerationCommands::unsquelch);
    add(Set::Moderation, {"unban", "u"}, &ModerationCommands::unban);
    add(Set::Moderation, {"ipban", "ip"}, &ModerationCommands::ipban);
    add(Set::Moderation, {"unipban", "unip"}, &ModerationCommands::unipban);
    add(Set::Moderation, {"exile", "e"}, &ModerationCommands::exile);
    add(Set::Moderation, {"unexile"}, &ModerationCommands::unexile);
    add(Set::Moderation, {"fban"}, &ModerationCommands::fban);
    add(Set::Moderation, {"timeban", "tb"}, &ModerationCommands::timeban);
    add(Set::Moderation, {"lastban", "lb"}, &ModerationCommands::lastban);
    add(Set::Moderation, {"designate", "des"}, &ModerationCommands::designate);
    add(Set::Moderation, {"op", "giveup"}, &ModerationCommands::giveOps);
    add(Set::Moderation, {"join", "j"}, &ModerationCommands::join);
    add(Set::Moderation, {"safecheck"}, &ModerationCommands::safecheck);

    add(Set::General, {"safelist", "safeadd"}, &ModerationCommands::safeadd);
    add(Set::General, {"safedel", "saferem"}, &ModerationCommands::safedel);
    add(Set::General, {"shitlist", "sl", "sa", "shitadd"}, &ModerationCommands::shitadd);
    add(Set::General, {"shitdel", "shitrem", "sd"}, &ModerationCommands::shitdel);
    add(Set::General, {"tagban", "ta", "tl", "tagadd", "taglist", "tagbans"},
        &ModerationCommands::tagadd);
    add(Set::General, {"tagdel", "tagrem", "td"}, &ModerationCommands::tagdel);
    add(Set::General, {"hatelist"}, &ModerationCommands::hatelist);
    add(Set::General, {"clearbanlist", "cbl"}, &ModerationCommands::clearbanlist);
    add(Set::General, {"banned"}, &ModerationCommands::banned);
    add(Set::General, {"bancount"}, &ModerationCommands::bancount);
    add(Set::General, {"isbanned"}, &ModerationCommands::isbanned);
    add(Set::General, {"timebans", "listtimebans"}, &ModerationCommands::timebans);
}

bool ModerationCommands::mayAct(const CommandContext& ctx, const QString& target,
                                bool ban) const {
    qsizetype start = 0;
    while (start < target.size() &&
           (target[start] == QLatin1Char(',') || target[start] == QLatin1Char('*')))
        ++start;
    return mayActOnName(ctx, target.mid(start), ban);
}

bool ModerationCommands::mayActOnName(const CommandContext& ctx, const QString& name,
                                      bool ban) const {
    const UserDatabase& users = m_bot.users();
    if (name.isEmpty() || users.isBotName(name))
        return false;
    if (ban && m_bot.safelist().IsSafelisted(name))
        return false;
    // Console lines speak with the bot's name, which may act on anybody else.
    if (!ctx.console && users.GetAccess(name) >= ctx.level)
        return false;
    return users.CanActOn(ctx.speaker, name);
}

bool ModerationCommands::hasOps() const { return m_bot.channelPort().hasOps(); }

void ModerationCommands::queue(const QString& line, int priority) {
    m_bot.queuePort().queueAdd(line, priority);
}

// Wildcard groups ------------------------------------------------------------------------

QString ModerationCommands::group(CommandContext& ctx, Group kind, const QStringList& members,
                                  const QString& reason) {
    int found = 0;
    int refused = 0;
    QString last;
    const double minutes = [&] {
        bool ok = false;
        const double m = word(ctx.argument, 1).toDouble(&ok);
        return ok && std::isfinite(m) && m > 0 ? m : kDefaultTimebanMinutes;
    }();
    for (const QString& member : members) {
        if (member.isEmpty())
            continue;
        ++found;
        const bool ban = kind == Group::Ban || kind == Group::Timeban || kind == Group::Lastban;
        if (kind != Group::Unsquelch && !mayAct(ctx, member, ban)) {
            ++refused;
            continue;
        }
        last = member;
        switch (kind) {
        case Group::Ban:
        case Group::Lastban:
            queue("/ban " + member + " " + reason, 3);
            break;
        case Group::Kick:
            queue("/kick " + member + " " + reason, 2);
            break;
        case Group::Squelch:
            queue("/squelch " + member + " " + ctx.argument, 2);
            break;
        case Group::Unsquelch:
            queue("/unsquelch " + member + " " + ctx.argument, 2);
            break;
        case Group::Timeban:
            timebanOne(member, minutes, untrimmedAfter(ctx.argument, 2));
            break;
        }
    }
    if (m_bot.channel().FloodMode >= 1)
        return kSilent;
    if (found == 0)
        return kind == Group::Kick ? QStringLiteral("No users found.")
                                   : QStringLiteral("No users found");
    if (refused > 0) {
        const QString count = QString::number(refused);
        switch (kind) {
        case Group::Ban:
        case Group::Timeban:
            return count + " users not banned (due to access or safelist)";
        case Group::Lastban:
            return count + " users not banned (due to access or safelist).";
        case Group::Kick:
            return count + " users not kicked (due to access or safelist).";
        case Group::Squelch:
            return count + " users not squelched (due to access or safelist)";
        case Group::Unsquelch:
            return count + " users not unsquelched(due to access or safelist)";
        }
    }
    if (kind == Group::Squelch)
        return "I have attempted to squelch " + last;
    if (kind == Group::Unsquelch)
        return "I have attempted to unsquelch " + last;
    return kSilent;
}

QString ModerationCommands::wildcardGroup(CommandContext& ctx, Group kind, const QString& target,
                                          const QString& reason) {
    if (target.startsWith(QLatin1Char('%')) && !ChannelList::positionRange(target))
        return "Invalid member range [" + target + "]: use %first or %first-last";
    return group(ctx, kind, m_bot.channelList().WildCardChannel(target, false), reason);
}

// The reason of a wildcard ban or kick: the text after the pattern, else the pattern.
static QString groupReason(const QString& argument) {
    const qsizetype blank = argument.indexOf(QLatin1Char(' '));
    return blank < 0 ? argument : argument.mid(blank + 1);
}

// Single targets -------------------------------------------------------------------------

QString ModerationCommands::ban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return kNoOps;
    if (isWildcard(target, true))
        return wildcardGroup(ctx, Group::Ban, target, groupReason(ctx.argument));
    if (!mayAct(ctx, target, true))
        return kRefused;
    queue("/ban " + ctx.argument, 3);
    return kSilent;
}

QString ModerationCommands::kick(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return kNoOps;
    if (isWildcard(target, true))
        return wildcardGroup(ctx, Group::Kick, target, groupReason(ctx.argument));
    const bool self = target.compare(ctx.speaker, Qt::CaseInsensitive) == 0 &&
                      !m_bot.users().isBotName(target);
    if ((self || mayAct(ctx, target, false)) && !target.endsWith(QLatin1Char('"'))) {
        queue("/kick " + ctx.argument, 2);
        return kSilent;
    }
    return kRefused + '.';
}

QString ModerationCommands::squelch(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (isWildcard(target, true))
        return group(ctx, Group::Squelch, m_bot.channelList().SquelchWildCard(ctx.argument),
                     ctx.argument);
    if (!mayAct(ctx, target, false))
        return kRefused;
    queue("/squelch " + target + " " + ctx.argument, 2);
    return " I have attempted to squelch " + target;
}

QString ModerationCommands::unsquelch(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (isWildcard(target, false))
        return group(ctx, Group::Unsquelch,
                     m_bot.channelList().UnSquelchWildCard(ctx.argument), ctx.argument);
    queue("/unsquelch " + target, 2);
    return "I have attempted to unsquelch " + target;
}

QString ModerationCommands::unban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return kNoOps;
    if (isWildcard(target, false)) {
        for (const QString& name : m_bot.channelList().WCUnban(target))
            queue("/unban " + name, 3);
        return kSilent;
    }
    queue("/unban " + ctx.argument, 2);
    m_bot.recentBans().RemoveRecentBan(target);
    if (m_bot.settings().WhisperUnbanned)
        m_bot.banEnforcer().rememberUnbanner(ctx.speaker);
    return kSilent;
}

QString ModerationCommands::ipban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!mayAct(ctx, target, true))
        return kRefused;
    queue("/ban " + ctx.argument, 3);
    queue("/squelch " + target, 3);
    m_bot.recentBans().AddRecentBan(target);
    return "[" + target + "] IPbanned";
}

QString ModerationCommands::unipban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    queue("/unban " + ctx.argument, 3);
    queue("/unsquelch " + target, 3);
    m_bot.recentBans().RemoveRecentBan(target);
    return "[" + target + "] unIPbanned";
}

QString ModerationCommands::exile(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!mayAct(ctx, target, true))
        return kRefused;
    m_bot.banlist().AddToBanlist(target, QString());
    queue("/ban " + target + " [Exiled]", 3);
    queue("/squelch " + target, 3);
    m_bot.recentBans().AddRecentBan(target);
    return "[" + target + "] Exiled";
}

QString ModerationCommands::unexile(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    const QString removed = m_bot.banlist().RemoveFromBanlist(target);
    m_bot.recentBans().RemoveRecentBan(target);
    if (removed.contains(QLatin1String("not found")))
        return removed;
    queue("/unban " + target, 3);
    queue("/unsquelch " + target, 3);
    return "[" + target + "] Unexiled";
}

QString ModerationCommands::fban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!mayAct(ctx, target, true))
        return kRefused;
    m_bot.channelPort().protectBan(target, untrimmedAfter(ctx.argument, 1), true);
    return kSilent;
}

void ModerationCommands::timebanOne(const QString& target, double minutes, const QString& reason) {
    queue("/ban " + target + " Timeban [" + decimal(minutes) + " minutes] " + reason, 3);
    // Held to what the seconds count can carry; a ban of four thousand years is for ever.
    const double seconds = std::min(std::round(minutes * 60),
                                    double(std::numeric_limits<std::int32_t>::max()));
    m_bot.timebans().AddTimeban(target, std::int32_t(seconds));
}

QString ModerationCommands::timeban(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty() || !hasOps())
        return kUnhandled;
    if (isWildcard(target, true))
        return wildcardGroup(ctx, Group::Timeban, target, QString());
    if (!mayAct(ctx, target, true))
        return kRefused;
    bool ok = false;
    double minutes = word(ctx.argument, 1).toDouble(&ok);
    if (!ok || !std::isfinite(minutes) || minutes <= 0)
        minutes = kDefaultTimebanMinutes;
    timebanOne(target, minutes, untrimmedAfter(ctx.argument, 2));
    return kSilent;
}

QString ModerationCommands::lastban(CommandContext& ctx) {
    const QString countText = word(ctx.argument, 0);
    if (countText.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return kNoOps;
    const int count = std::max(0, countText.toInt());
    const QString reason =
        untrimmedAfter(ctx.argument, 1).isEmpty() ? "Last " + countText : untrimmedAfter(ctx.argument, 1);
    const ChannelList& channel = m_bot.channelList();
    if (count > channel.Count())
        return QStringLiteral("There aren't that many users in the channel");
    // Positions from the first of the last `count` members to the end.
    const QStringList members =
        count == 0 ? QStringList{}
                   : channel.WildCardChannel("%" + QString::number(channel.Count() - count + 1),
                                             false);
    return group(ctx, Group::Lastban, members, reason);
}

QString ModerationCommands::designate(CommandContext& ctx) {
    if (ctx.argument.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return kNoOps;
    queue("/designate " + ctx.argument, 1);
    queue("I have designated [" + ctx.argument + "]", 1);
    return kSilent;
}

QString ModerationCommands::giveOps(CommandContext& ctx) {
    if (ctx.argument.isEmpty())
        return kUnhandled;
    if (!hasOps())
        return QStringLiteral("I don't have ops");
    if (!m_bot.channelList().oneOps())
        return QStringLiteral("I'm cannot give ops while another person holds moderation status!");
    queue("/designate " + ctx.argument, 2);
    queue(QStringLiteral("/rejoin"), 1);
    return kSilent;
}

QString ModerationCommands::join(CommandContext& ctx) {
    if (ctx.argument.isEmpty())
        return kUnhandled;
    queue("/j " + ctx.argument, 1);
    return kSilent;
}

QString ModerationCommands::safecheck(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kSilent;
    return "User [" + target + "]" +
           (m_bot.safelist().IsSafelisted(target) ? " is safelisted" : " not safelisted");
}

// The lists ------------------------------------------------------------------------------

QString ModerationCommands::safeadd(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return "Safelist: " + m_bot.safelist().ListSafelist();
    m_bot.safelist().AddToSafelist(target);
    (void)m_bot.banlist().RemoveFromBanlist(target);
    if (m_bot.channelPort().isBanned(target))
        queue("/unban " + target, 1);
    m_bot.recentBans().RemoveRecentBan(target);
    m_bot.safelist().SaveSafelist(true);
    m_bot.banlist().SaveBanlist(true);
    return "[" + target + "] added to the safelist.";
}

QString ModerationCommands::safedel(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (!m_bot.users().isBotName(ctx.speaker) && m_bot.users().GetAccess(target) >= ctx.level)
        return QStringLiteral("That user has higher access");
    const QString reply = m_bot.safelist().RemoveFromSafelist(target);
    m_bot.safelist().SaveSafelist(true);
    return reply;
}

QString ModerationCommands::shitadd(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return "Shitlist: " + m_bot.banlist().ListBanlist();
    if (ctx.level < kListLevel || !mayAct(ctx, target, true))
        return kListRefused;
    m_bot.banlist().AddToBanlist(target, untrimmedAfter(ctx.argument, 1));
    queue("/ban " + ctx.argument + " [Shitlist]", 3);
    m_bot.banlist().SaveBanlist(true);
    return "[" + target + "] added to the shitlist.";
}

QString ModerationCommands::shitdel(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    const QString reply = m_bot.banlist().RemoveFromBanlist(target);
    m_bot.banlist().SaveBanlist(true);
    if (hasOps())
        queue("/unban " + target, 3);
    m_bot.banEnforcer().rememberUnbanner(ctx.speaker);
    return reply;
}

QString ModerationCommands::tagadd(CommandContext& ctx) {
    const QString pattern = word(ctx.argument, 0);
    if (pattern.isEmpty())
        return "TagBans: " + m_bot.tagBans().ListTagBans();
    if (ctx.level < kListLevel || !mayActOnName(ctx, pattern, true))
        return kListRefused;
    m_bot.tagBans().AddTagBan(pattern);
    // The members already in the channel answer to the new pattern at once.
    const ChannelList& channel = m_bot.channelList();
    QStringList members;
    for (int i = 1; i <= channel.Count(); ++i)
        members << channel.member(i).Username;
    for (const QString& member : members)
        m_bot.banEnforcer().CheckBanlist(member);
    m_bot.tagBans().SaveTagBans(true);
    return "[" + pattern + "] added to tagbans.";
}

QString ModerationCommands::tagdel(CommandContext& ctx) {
    const QString pattern = word(ctx.argument, 0);
    if (pattern.isEmpty())
        return kUnhandled;
    const QString reply = m_bot.tagBans().RemoveTagBan(pattern);
    m_bot.tagBans().SaveTagBans(true);
    return reply;
}

QString ModerationCommands::hatelist(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    if (ctx.level < kListLevel || !mayAct(ctx, target, true))
        return kListRefused;
    const QString tag = m_bot.channelList().FindMember(target).Clan;
    // Without a clan tag there is nothing to tag-ban: an empty pattern would be no ban.
    if (!tag.isEmpty())
        m_bot.tagBans().AddTagBan(tag);
    m_bot.banlist().AddToBanlist(target, QString());
    queue("/ban " + ctx.argument + " [Shitlist]", 3);
    m_bot.banlist().SaveBanlist(true);
    if (tag.isEmpty())
        return target + " was shitlisted.";
    return target + " was shitlisted and Clan " + tag + " was tagbanned.";
}

QString ModerationCommands::clearbanlist(CommandContext&) {
    m_bot.channelPort().clearBanned();
    m_bot.recentBans().clear();
    return QStringLiteral("Cleared banned list.");
}

QString ModerationCommands::banned(CommandContext&) {
    return m_bot.channelList().GetBannedList();
}

QString ModerationCommands::bancount(CommandContext&) {
    return QString::number(m_bot.channelList().GetBanCount()) + " users have been banned.";
}

QString ModerationCommands::isbanned(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    return m_bot.channelPort().isBanned(target) ? target + " is on the autoban list."
                                                : target + " isn't banned.";
}

QString ModerationCommands::timebans(CommandContext&) { return m_bot.timebans().listText(); }
