#pragma once

#include "access/sortednamelist.h"

#include <QString>

class Bot;

// Accounts banned in the channel while the bot held operator status, banned again when
// they come back. Kept in memory only; sorted and searched by halving.
class RecentBans {
public:
    // Past this many slots an addition first cuts the list down to kKeptSlots.
    static constexpr int kMaxSlots = 100;
    static constexpr int kKeptSlots = 10;

    explicit RecentBans(Bot& bot);

    void AddRecentBan(const QString& name);
    // Also takes the name out of the channel's banned list. A name recorded with a
    // gateway suffix ("name@gateway") goes with its bare name and vice versa.
    void RemoveRecentBan(const QString& name);
    bool contains(const QString& name) const { return m_names.contains(name.toLower()); }
    void clear() { m_names.clear(); }

    const QStringList& names() const { return m_names.names(); }
    int slotCount() const { return m_names.slotCount(); }

private:
    Bot& m_bot;
    SortedNameList m_names;
};
