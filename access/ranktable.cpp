#include "access/ranktable.h"

#include "access/listfile.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "core/bot.h"
#include "core/valueconversion.h"

#include <QFile>

#include <algorithm>
#include <cmath>

RankTable::RankTable(Bot& bot) : m_bot(bot) {}

bool RankTable::inUse() const {
    return m_bot.settings().RanksFile;
}

void RankTable::clear() {
    m_ranks = std::vector<RankRecord>(); // storage included: as a new table
    m_keys = ClanRankKeys{};
}

// Loading ---------------------------------------------------------------------------

void RankTable::LoadRanks() {
    clear();

    struct KeyLine {
        const char* prefix;
        QString ClanRankKeys::*key;
    };
    static const KeyLine kKeys[] = {
        {"[Peon]=", &ClanRankKeys::peon},         {"[Probation]=", &ClanRankKeys::probation},
        {"[Grunt]=", &ClanRankKeys::grunt},       {"[Shaman]=", &ClanRankKeys::shaman},
        {"[Chieftan]=", &ClanRankKeys::chieftan},
    };

    auto visit = [&](const ListFile::Line& fileLine) {
        const QString line = fileLine.text.trimmed();
        if (line.isEmpty())
            return;
        if (line.front() == QLatin1Char('{') || line.front() == QLatin1Char('(')) {
            const QStringList fields = line.mid(1).split(QLatin1Char('|'));
            // Each field is read on its own; a bad one stays empty and the rest still count.
            auto fail = [&](const QString& why) {
                m_bot.AddChat("Invalid ranks file: " + line + QString(10, QLatin1Char(' ')),
                              Color::Orange);
                m_bot.AddChat(why, Color::Orange);
            };
            const QString notEnough = QStringLiteral("Not enough fields specified");
            const QString mismatch = QStringLiteral("Type mismatch (wrong data type in a field)");
            RankRecord rank;
            rank.name = fields.value(0);
            if (fields.size() < 2) {
                fail(notEnough);
            } else if (const auto access = textToWhole(fields[1], -32768, 32767)) {
                rank.access = std::int16_t(*access);
            } else {
                fail(mismatch);
            }
            if (fields.size() < 3)
                fail(notEnough);
            else
                rank.flags = fields[2];
            if (fields.size() < 4) {
                fail(notEnough);
            } else if (const auto mark = textToBoolean(fields[3])) {
                rank.safelist = *mark;
            } else {
                fail(mismatch);
            }
            if (fields.size() < 5)
                fail(notEnough);
            else
                rank.greeting = fields[4].chopped(fields[4].isEmpty() ? 0 : 1);
            m_ranks.push_back(std::move(rank));
            return;
        }
        for (const KeyLine& k : kKeys) {
            const QLatin1String prefix(k.prefix);
            if (line.startsWith(prefix)) {
                m_keys.*k.key = line.mid(prefix.size());
                break;
            }
        }
    };
    QString error;
    const ListFile::Status status =
        ListFile::read(m_bot.folder().filePath(QLatin1String(kFileName)), visit, &error);
    if (status == ListFile::Status::Missing) {
        m_bot.AddChat(QStringLiteral("No Ranks.txt File Found"), Color::Orange);
        return;
    }
    if (status == ListFile::Status::Unreadable) {
        m_bot.AddChat("Invalid ranks file: #57 " + error, Color::Orange);
        return;
    }
    m_bot.AddChat("Ranks file loaded (" + QString::number(m_ranks.size()) + " ranks)",
                  Color::Silver);
}

// Lookups ---------------------------------------------------------------------------

int RankTable::indexOf(const QString& name) const {
    for (size_t i = 0; i < m_ranks.size(); ++i) {
        if (m_ranks[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    return 0;
}

RankRecord RankTable::find(const QString& name) const {
    const int index = indexOf(name);
    return index == 0 ? RankRecord{} : m_ranks[size_t(index - 1)];
}

// Assigning -------------------------------------------------------------------------

QString RankTable::AssignUser(const QString& text, const QString& speaker, bool force) {
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 2 || words[0].isEmpty())
        return QStringLiteral(" ");
    UserDatabase& users = m_bot.users();
    const QString target = words[0];
    const double typed = roundHalfEven(leadingNumber(words[1]));
    const int number = std::isfinite(typed) ? int(std::clamp(typed, -32768.0, 32767.0)) : 0;

    int access = number;
    QString rankText;
    if (number == 0 && words[1] != QLatin1String("0")) {
        rankText = text.mid(target.size() + 1);
        access = users.GetAccess(target);
        if (access == 0)
            access = 1;
    } else if (words.size() >= 3) {
        rankText = words.mid(2).join(QLatin1Char(' ')).trimmed();
    }

    QString rankName;
    QString flags;
    bool safelist = false;
    if (!rankText.isEmpty()) {
        rankName = rankText;
        for (auto it = m_ranks.rbegin(); it != m_ranks.rend(); ++it) {
            if (it->name.compare(rankText, Qt::CaseInsensitive) == 0) {
                rankName = it->name;
                access = it->access;
                flags = it->flags;
                safelist = it->safelist;
                break;
            }
        }
    } else {
        for (const RankRecord& r : m_ranks) {
            if (r.access <= access) {
                rankName = r.name;
                flags = r.flags;
                safelist = r.safelist;
                break;
            }
        }
    }

    if (!force) {
        const int own = users.GetAccess(speaker);
        if (access >= own)
            return QStringLiteral("You cannot set access higher than yours");
        if (users.GetAccess(target) >= own)
            return QStringLiteral("That user has higher access than you");
    }

    QString reply;
    if (access != 0) {
        users.SetUser(target, access, flags, rankName);
        reply = "[" + target + "] added to bot with Access: " + QString::number(access);
        if (!rankName.isEmpty())
            reply += ", and Rank: " + rankName;
    } else {
        users.RemoveUser(target);
        reply = "[" + target + "] removed from bot.";
    }
    users.SaveUsers(true);

    SafeList& safe = m_bot.safelist();
    const bool listed = safe.IsSafelisted(target);
    if (safelist && !listed) {
        safe.AddToSafelist(target);
        reply += QStringLiteral("(Safelisted)");
    } else if (!safelist && listed) {
        safe.RemoveFromSafelist(target);
        reply += QStringLiteral("(Not Safelisted)");
    }
    return reply;
}

QString RankTable::moveUser(const QString& name, const QString& speaker, bool force, int step) {
    if (name.isEmpty())
        return QStringLiteral(" ");
    const QString current = m_bot.users().GetRank(name);
    if (current.isEmpty())
        return QStringLiteral("That user has no rank.");
    const int index = indexOf(current);
    if (index == 0)
        return QStringLiteral("User's current rank not found in list");
    if (step < 0 && index == 1)
        return QStringLiteral("That user is at the highest rank already");
    if (step > 0 && index == rankCount())
        return QStringLiteral("That user is at the lowest rank already");
    return AssignUser(name + " " + rank(index + step).name, speaker, force);
}

QString RankTable::PromoteUser(const QString& name, const QString& speaker, bool force) {
    return moveUser(name, speaker, force, -1);
}

QString RankTable::DemoteUser(const QString& name, const QString& speaker, bool force) {
    return moveUser(name, speaker, force, +1);
}

// Replies ---------------------------------------------------------------------------

QString RankTable::ListRanks() const {
    QString out;
    int listed = 0;
    for (size_t i = 0; i < m_ranks.size(); ++i) {
        const RankRecord& r = m_ranks[i];
        if (r.name.isEmpty())
            continue;
        out += r.name + "/" + QString::number(r.access);
        if (++listed % 4 == 0)
            out += QStringLiteral(", [more]\r\n");
        else if (i + 1 < m_ranks.size())
            out += QStringLiteral(", ");
    }
    return out + " (" + QString::number(listed) + " ranks)";
}

void RankTable::DumpRanks() {
    for (const RankRecord& r : m_ranks)
        m_bot.AddChat(r.name + "|" + QString::number(r.access) + "|" + r.flags + "|" +
                          booleanText(r.safelist) + "|" + r.greeting,
                      kDumpColor);
    m_bot.AddChat("Peon=" + m_keys.peon, kDumpColor);
    m_bot.AddChat("PeonProb=" + m_keys.probation, kDumpColor);
    m_bot.AddChat("Grunt=" + m_keys.grunt, kDumpColor);
    m_bot.AddChat("Shaman=" + m_keys.shaman, kDumpColor);
    m_bot.AddChat("Chieftan=" + m_keys.chieftan, kDumpColor);
}
