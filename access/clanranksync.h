#pragma once

#include <QString>
#include <QStringList>

class Bot;

// Keeps the user entries of WarCraft III clan members in line with their clan ranks.
// The clan subsystem calls it for every member of each clan member list the server
// sends, then once with the whole list.
class ClanRankSync {
public:
    explicit ClanRankSync(Bot& bot);

    // `clanRank` is "Peon (probation)", "Peon", "Grunt", "Shaman" or "Chieftan".
    void SyncClanRank(const QString& member, const QString& clanRank);
    // Removes the clan-managed entries (flag C) of users no longer in the clan.
    void RemoveDepartedClanMembers(const QStringList& members);

private:
    void notice(const QString& text);
    void syncListed(const QString& member, int rankKind);
    void addMember(const QString& member, int rankKind);

    Bot& m_bot;
};
