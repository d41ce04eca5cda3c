#include "access/recentbans.h"

#include "access/channelport.h"
#include "core/bot.h"

namespace {

QString withoutGateway(const QString& lowered) {
    const qsizetype at = lowered.indexOf(QLatin1Char('@'));
    return at < 0 ? lowered : lowered.left(at);
}

} // namespace

RecentBans::RecentBans(Bot& bot) : m_bot(bot) {}

void RecentBans::AddRecentBan(const QString& name) {
    if (m_names.slotCount() > kMaxSlots)
        m_names.truncate(kKeptSlots);
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || m_names.contains(lowered))
        return;
    m_names.add(lowered);
}

void RecentBans::RemoveRecentBan(const QString& name) {
    m_bot.channelPort().remBanned(name);
    const QString key = withoutGateway(name.toLower());
    m_names.removeIf([&key](const QString& entry) { return withoutGateway(entry) == key; });
}
