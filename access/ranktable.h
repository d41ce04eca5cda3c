#pragma once

#include "access/rankrecord.h"
#include "core/colors.h"

#include <QString>

#include <vector>

class Bot;

// The rank table (ranks.txt): named ranks ordered as a ladder, index 1 the highest.
// It exists only while the RanksFile setting is on. Users receive access, flags and the
// safelist mark through it, and move up and down it.
class RankTable {
public:
    static constexpr const char* kFileName = "ranks.txt";
    static constexpr Rgb kDumpColor = 0x80FF80;

    // The ranks the clan synchronisation hands out, named by ranks.txt.
    struct ClanRankKeys {
        QString peon, probation, grunt, shaman, chieftan;
    };

    explicit RankTable(Bot& bot);

    // Reads ranks.txt; a line with a bad field keeps the field empty and is reported.
    void LoadRanks();
    // Empties the table and the clan-rank keys (RanksFile turned off).
    void clear();
    bool inUse() const;

    // The text is the target name, then an access number and/or a rank name. `force`
    // (the bot itself speaking) skips the permission checks. Saves the users quietly.
    QString AssignUser(const QString& text, const QString& speaker, bool force);
    QString PromoteUser(const QString& name, const QString& speaker, bool force);
    QString DemoteUser(const QString& name, const QString& speaker, bool force);

    QString ListRanks() const;
    void DumpRanks();

    int rankCount() const { return int(m_ranks.size()); }
    // Rank `index`, 1-based.
    const RankRecord& rank(int index) const { return m_ranks[size_t(index - 1)]; }
    // The 1-based index of the rank of that name, or 0.
    int indexOf(const QString& name) const;
    // The rank of that name, or an empty record with access 0.
    RankRecord find(const QString& name) const;
    const ClanRankKeys& clanKeys() const { return m_keys; }

private:
    QString moveUser(const QString& name, const QString& speaker, bool force, int step);

    Bot& m_bot;
    std::vector<RankRecord> m_ranks;
    ClanRankKeys m_keys;
};
