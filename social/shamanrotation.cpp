/*
 * Works out which rank changes a chieftain bot should ask for so that listed members share the
 * shaman places. The entries come from parse or add, and their order matters because it settles
 * ties. check answers one member's change and topUp fills free places. Both read the clan list,
 * return the changes in the order to send them and alter nothing, so the caller has to do the
 * sending.
 */
#include "social/shamanrotation.h"

#include "social/clanmessages.h"

#include <QSet>

#include <algorithm>

namespace {

// The top-up's threshold stops here: a larger priority never takes a place.
constexpr int kLastThreshold = 50;

int countShamans(const ClanList& clan) {
    return int(clan.membersOfRank(clan::Shaman).size());
}

} // namespace

QList<ShamanRotation::Entry> ShamanRotation::parse(const QString& text) {
    QList<Entry> out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('\''))) continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        bool number = false;
        // A priority is read only when the whole first word converts: "3 Alice" gives alice with
        // 3, while "Big Al" stays one name with the default 4. A blank in the first column gives
        // position 0, so no number is tried.
        const int priority = blank > 0 ? line.left(blank).toInt(&number) : 0;
        if (number)
            out.append({line.mid(blank + 1).trimmed().toLower(), priority});
        else
            out.append({line.trimmed().toLower(), kDefaultPriority});
    }
    return out;
}

int ShamanRotation::indexOf(const QString& name) const {
    const QString lower = name.toLower();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == lower) return i;
    return -1;
}

void ShamanRotation::add(const QString& name) {
    if (indexOf(name) >= 0) return;
    // An emptied entry is reused where it stands, so the new name takes over that position when
    // ties are settled.
    for (Entry& e : m_entries)
        if (e.name.isEmpty()) {
            e = {name.toLower(), kDefaultPriority};
            return;
        }
    m_entries.append({name.toLower(), kDefaultPriority});
}

void ShamanRotation::remove(const QString& name) {
    const int i = indexOf(name);
    if (i >= 0) m_entries.removeAt(i);
}

QList<ShamanRotation::Change> ShamanRotation::check(const ClanList& clan, int botRank,
                                                    const QString& name, std::uint8_t rank,
                                                    bool online) const {
    QList<Change> out;
    const bool shamanLeft = rank == clan::Shaman && !online;
    const bool gruntCame = rank == clan::Grunt && online;
    const int listed = indexOf(name);
    if (botRank != clan::Chieftain || !(shamanLeft || gruntCame) || listed < 0) return out;
    const int ownPriority = m_entries[listed].priority;

    bool replaced = false;
    if (shamanLeft) {
        out.append({name, clan::Grunt});
        // Keeps the last branch from promoting the member who has just been demoted when no
        // replacement is found.
        replaced = true;
        // The online listed grunt of the smallest priority; the first listed on a tie.
        int best = 200;
        // The search starts at 200, so a grunt with that priority or a larger one is not picked.
        QString found;
        for (const Entry& e : m_entries) {
            const ClanMember* m = clan.member(e.name);
            if (!m || m->rank != clan::Grunt || m->status != 1) continue;
            if (e.priority < best) {
                best = e.priority;
                found = m->name;
            }
            // Only online grunts reach this test. With priorities 3, 1 and 0 in that order the
            // search ends at the 1, and the 0 is not looked at.
            if (e.priority == 1) break;
        }
        if (!found.isEmpty() && clan.find(found).rank == clan::Grunt) {
            out.append({found, clan::Shaman});
            return out;
        }
    }

    const int shamans = countShamans(clan);
    if (shamans == kShamanPlaces) {
        // The online listed member of the largest priority number above the changed
        // member's gives way.
        int worst = ownPriority;
        QString givesWay;
        for (const Entry& e : m_entries) {
            const ClanMember* m = clan.member(e.name);
            if (!m || m->status != 1) continue;
            if (e.priority > worst) {
                worst = e.priority;
                givesWay = m->name;
            }
        }
        if (!givesWay.isEmpty()) out.append({givesWay, clan::Grunt});
        if (clan.find(name).status == 1) out.append({name, clan::Shaman});
    } else if (shamans < kShamanPlaces && !replaced) {
        out.append({name, clan::Shaman});
    }
    return out;
}

QList<ShamanRotation::Change> ShamanRotation::topUp(const ClanList& clan) const {
    QList<Change> out;
    // The clan list does not change while requests are collected, so this running count stands in
    // for the places already handed out.
    int shamans = countShamans(clan);
    if (shamans == 0 || shamans == kShamanPlaces || shamans >= m_entries.size() - 1) return out;
    // The clan list still shows the old ranks in the second pass, so without this set an online
    // grunt chosen in the first could be asked for twice.
    QSet<QString> promoted;
    for (const Entry& e : m_entries) {
        if (shamans >= kShamanPlaces) break;
        const ClanMember* m = clan.member(e.name);
        if (!m || m->status != 1 || m->rank == clan::Shaman) continue;
        out.append({m->name, clan::Shaman});
        promoted.insert(e.name);
        ++shamans;
    }
    // Then the listed grunts, online or not, as a threshold rising from 1 to 50 lets them
    // in: by priority (below 1 counts as 1, above 50 never), ties in file order.
    QList<const Entry*> waiting;
    for (const Entry& e : m_entries)
        if (e.priority <= kLastThreshold) waiting.append(&e);
    // Priorities 4, 0, 1 and 60 leave 0, 1, 4: the 60 was filtered out above, and 0 and 1 compare
    // equal, so they keep their file order.
    std::stable_sort(waiting.begin(), waiting.end(), [](const Entry* a, const Entry* b) {
        return std::max(a->priority, 1) < std::max(b->priority, 1);
    });
    for (const Entry* e : waiting) {
        if (shamans >= kShamanPlaces) break;
        const ClanMember* m = clan.member(e->name);
        if (!m || m->rank != clan::Grunt || promoted.contains(e->name)) continue;
        out.append({m->name, clan::Shaman});
        promoted.insert(e->name);
        ++shamans;
    }
    return out;
}
