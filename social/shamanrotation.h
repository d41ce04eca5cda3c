#pragma once

#include "social/clanlist.h"

#include <QList>
#include <QString>

#include <cstdint>

// The shaman rotation of a chieftain: the members of Shamans.txt, each with a priority
// (smaller is better), take turns at the five shaman places as they come and go.
// The decisions are pure: they say which rank changes to ask for.
class ShamanRotation {
public:
    struct Entry {
        QString name; // lower case
        int priority = kDefaultPriority;
    };
    struct Change {
        QString name;
        std::uint8_t rank;
        bool operator==(const Change&) const = default;
    };
    static constexpr int kDefaultPriority = 4;
    static constexpr int kShamanPlaces = 5;

    // Lines "P name" or "name"; blank lines and lines starting with "'" are skipped.
    static QList<Entry> parse(const QString& text);
    void load(const QString& text) { m_entries = parse(text); }
    const QList<Entry>& entries() const { return m_entries; }
    int indexOf(const QString& name) const;
    // Adds the name with the default priority (into the first emptied pair, if any)
    // unless it is listed.
    void add(const QString& name);
    void remove(const QString& name);

    // What a member's change calls for while the bot holds `botRank`: a listed shaman
    // who went offline is replaced, a listed grunt who came online may take a place.
    QList<Change> check(const ClanList& clan, int botRank, const QString& name,
                        std::uint8_t rank, bool online) const;
    // The promotions that fill the shaman places before the bot leaves.
    QList<Change> topUp(const ClanList& clan) const;

private:
    QList<Entry> m_entries;
};
