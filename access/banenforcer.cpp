#include "access/banenforcer.h"

#include "access/banlist.h"
#include "access/channelport.h"
#include "access/outgoingqueueport.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/userdatabase.h"
#include "core/bot.h"

namespace {

// Bans that AutoBan sends past the queue while the flood budget stays below this.
constexpr int kAutoBanBudget = 150;
// The charge added when the flood model asked for a wait after such a ban.
constexpr int kAutoBanCharge = 300;
// Blank markers queued after the rejoin of a kicked bot, so its next lines wait.
constexpr int kRejoinPause = 4;

} // namespace

BanEnforcer::BanEnforcer(Bot& bot) : m_bot(bot) {}

QString BanEnforcer::banPrefix() const {
    // Diablo II logons address other users with a leading "*".
    return m_bot.isDiabloLogon() ? QStringLiteral("*") : QString();
}

bool BanEnforcer::CheckTagBans(const QString& name, const QString& matchText) {
    return checkTagBansLowered(name, (matchText.isEmpty() ? name : matchText).toLower());
}

bool BanEnforcer::checkTagBansLowered(const QString& name, const QString& text) {
    const int slot = m_bot.tagBans().firstMatch(text);
    // Every pattern answers to the same access, so a match that the access protects
    // means no pattern bans.
    if (slot < 0 || m_bot.users().GetAccess(name) >= 70)
        return false;
    m_bot.channelPort().protectBan(name, "Tag[" + m_bot.tagBans().pattern(slot) + "]", true);
    return true;
}

bool BanEnforcer::CheckBanlist(const QString& name) {
    const QString lowered = name.toLower();
    if (const BanList::Entry* entry = m_bot.banlist().findLowered(lowered)) {
        m_bot.channelPort().protectBan(name, entry->reason + "[ShitListed]", true);
        return true;
    }
    return checkTagBansLowered(name, lowered);
}

bool BanEnforcer::AutoBan(const QString& name) {
    ChannelPort& channel = m_bot.channelPort();
    if (m_bot.recentBans().contains(name)) {
        OutgoingQueuePort& queue = m_bot.queuePort();
        if (queue.floodBudget() < kAutoBanBudget && channel.hasOps()) {
            const QString line = "/ban " + banPrefix() + name + " [AutoBan]";
            queue.sendChatLine(line);
            if (queue.floodDelay(int(line.size())) != 0)
                queue.addFloodBudget(kAutoBanCharge);
            return true;
        }
        channel.protectBan(name, QStringLiteral("AutoBan"), true);
        return true;
    }
    if (channel.isBanned(name)) {
        channel.protectBan(name, QStringLiteral("AutoBan"), true);
        return true;
    }
    return false;
}

void BanEnforcer::HandleBanNotice(const QString& text) {
    const QStringList words = text.split(QLatin1Char(' '));
    const QString user = words.value(0);
    const bool aboutBot = m_bot.users().isBotName(user);
    ChannelPort& channel = m_bot.channelPort();
    OutgoingQueuePort& queue = m_bot.queuePort();
    const BotSettings& settings = m_bot.settings();

    if (text.contains(QLatin1String("was banned"))) {
        if (!aboutBot)
            channel.addBanned(user);
        if (aboutBot && settings.AutoRejoin) {
            queue.queueClear();
            queue.queueAdd("/j " + settings.BackupChannel, 1);
        }
        if (!m_bot.safelist().IsSafelisted(user) && channel.hasOps())
            m_bot.recentBans().AddRecentBan(user);
    } else if (text.contains(QLatin1String("was unbanned"))) {
        m_bot.recentBans().RemoveRecentBan(user);
        channel.clearTimeban(user);
        channel.remBanned(user);
        if (settings.WhisperUnbanned) {
            QString by = m_unbanner;
            if (by.isEmpty())
                by = words.value(4).chopped(words.value(4).isEmpty() ? 0 : 1);
            queue.queueAdd("/w " + user + " You were unbanned by " + by, 1);
            m_unbanner.clear();
        }
    } else if (text.contains(QLatin1String("was kicked"))) {
        if (aboutBot && settings.AutoRejoin) {
            queue.queueClear();
            queue.queueAdd("/j " + m_bot.profile().home, 2);
            for (int i = 0; i < kRejoinPause; ++i)
                queue.queueAdd(QString(), 1);
        }
    } else if (text.contains(QLatin1String("is your new designated heir"))) {
        channel.setDesignatedHeir(user);
    } else if (channel.channelSweepWaiting()) {
        channel.channelSweepLine(text);
    }
}
