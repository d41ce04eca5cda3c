#include "access/clanranksync.h"

#include "access/ranktable.h"
#include "access/userdatabase.h"
#include "core/bot.h"

#include <QSet>

namespace {

enum Kind { Probation, Peon, Grunt, Shaman, Chieftan, KindCount };

struct ClanRank {
    const char* text;  // as the clan member list reports it
    const char* title; // in the notices
    QString RankTable::ClanRankKeys::*key;
    int access; // without the rank table
};

const ClanRank kClanRanks[KindCount] = {
    {"Peon (probation)", "Peon(7 days)", &RankTable::ClanRankKeys::probation, 20},
    {"Peon", "Peon", &RankTable::ClanRankKeys::peon, 20},
    {"Grunt", "Grunt", &RankTable::ClanRankKeys::grunt, 40},
    {"Shaman", "Shaman", &RankTable::ClanRankKeys::shaman, 80},
    {"Chieftan", "Chieftan", &RankTable::ClanRankKeys::chieftan, 100},
};

int kindOf(const QString& clanRank) {
    for (int k = 0; k < KindCount; ++k) {
        if (clanRank == QLatin1String(kClanRanks[k].text))
            return k;
    }
    return -1;
}

} // namespace

ClanRankSync::ClanRankSync(Bot& bot) : m_bot(bot) {}

void ClanRankSync::notice(const QString& text) {
    if (m_bot.settings().DisClan)
        m_bot.AddChat(text, Color::Cyan);
}

void ClanRankSync::SyncClanRank(const QString& member, const QString& clanRank) {
    const int kind = kindOf(clanRank);
    if (!m_bot.settings().AutoClanRank || kind < 0 || member.isEmpty())
        return;
    if (m_bot.users().contains(member))
        syncListed(member, kind);
    else
        addMember(member, kind);
}

void ClanRankSync::syncListed(const QString& member, int kind) {
    const BotSettings& settings = m_bot.settings();
    UserDatabase& users = m_bot.users();
    if (!settings.ClanRankChange || !users.GetFlags(member).contains(QLatin1Char('C')))
        return;
    const int acc = users.GetAccess(member);
    const QString rank = users.GetRank(member);
    const ClanRank& target = kClanRanks[kind];

    if (m_bot.settings().RanksFile) {
        const RankTable& table = m_bot.ranks();
        const RankTable::ClanRankKeys& keys = table.clanKeys();
        const RankRecord pr = table.find(keys.probation);
        const RankRecord pe = table.find(keys.peon);
        const RankRecord gr = table.find(keys.grunt);
        const RankRecord sh = table.find(keys.shaman);
        const RankRecord ch = table.find(keys.chieftan);
        // When the entry already stands where the clan rank puts it, it is kept: the
        // access lies in the band between the neighbouring ranks (or equals the target
        // rank's), and the rank is not the one the entry should move away from.
        bool keep = false;
        switch (kind) {
        case Probation:
            keep = (acc < pe.access || acc == pr.access) && rank != pe.name;
            break;
        case Peon:
            keep = QLatin1String(target.text) != pr.name &&
                   ((pr.access < acc && acc < gr.access) || acc == pe.access) && rank != gr.name;
            break;
        case Grunt:
            keep = QLatin1String(target.text) != sh.name &&
                   ((pe.access < acc && acc < sh.access) || acc == gr.access) && rank != pe.name;
            break;
        case Shaman:
            keep = QLatin1String(target.text) != ch.name &&
                   ((gr.access < acc && acc < ch.access) || acc == sh.access) && rank != gr.name;
            break;
        case Chieftan:
            keep = (sh.access < acc || acc == ch.access) && rank != sh.name;
            break;
        }
        if (keep)
            return;
        const RankRecord to = table.find(keys.*target.key);
        users.updateUser(member, to.access, to.flags, to.name);
        notice(">>[Clan] Updated " + member + " to " + target.title + " Rank[" + to.name + "]");
        return;
    }

    bool keep = false;
    switch (kind) {
    case Probation:
        keep = acc < 21 && rank == QLatin1String("Peon (probation)");
        break;
    case Peon:
        keep = acc == 20 && rank == QLatin1String("Peon");
        break;
    case Grunt:
        keep = acc >= 40 && acc <= 60 &&
               (rank == QLatin1String("Grunt") || rank == QLatin1String("Raider"));
        break;
    case Shaman:
        keep = acc >= 80 && acc <= 100 && rank == QLatin1String("Shaman");
        break;
    case Chieftan:
        keep = acc > 99 && rank == QLatin1String("Chieftan");
        break;
    }
    if (keep)
        return;
    users.updateUser(member, target.access, users.GetFlags(member), QLatin1String(target.text));
    notice(">>[Clan] Updated " + member + " to " + target.title + " Access");
}

void ClanRankSync::addMember(const QString& member, int kind) {
    const ClanRank& target = kClanRanks[kind];
    if (m_bot.settings().RanksFile) {
        const QString key = m_bot.ranks().clanKeys().*target.key;
        m_bot.ranks().AssignUser(member + " " + key, m_bot.botName(), true);
        notice(">>[Clan] Added (" + member + ") to Bot - " + target.title + " Rank[" + key + "]");
        return;
    }
    m_bot.users().SetUser(member, target.access, QStringLiteral("C"), QLatin1String(target.text));
    notice(">>[Clan] Added (" + member + ") to Bot - " + target.title + " Access");
}

void ClanRankSync::RemoveDepartedClanMembers(const QStringList& members) {
    if (!m_bot.settings().AutoClanRank)
        return;
    QSet<QString> present;
    for (const QString& m : members)
        present.insert(m.toLower());
    UserDatabase& users = m_bot.users();
    QStringList departed;
    for (int i = 1; i <= users.slotCount(); ++i) {
        const UserRecord& r = users.slot(i);
        if (!r.isFree() && r.flags.contains(QLatin1Char('C')) &&
            !present.contains(r.name.toLower()))
            departed.append(r.name);
    }
    for (const QString& name : departed) {
        notice(">>[Clan] [" + name + "] removed from Bot - No Longer In Clan");
        users.RemoveUser(name);
    }
}
