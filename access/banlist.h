#pragma once

#include <QHash>
#include <QString>

#include <vector>

class Bot;

// The banlist ("shitlist", banlist.txt): accounts banned on sight, each with a reason.
// A hash from the lower-cased name to its place keeps the join check fast; the entries
// keep their insertion order for listing and saving.
class BanList {
public:
    static constexpr const char* kFileName = "banlist.txt";

    struct Entry {
        QString name; // lower-cased
        QString reason;
    };

    explicit BanList(Bot& bot);

    // Reads banlist.txt, then the tag bans (unless the banlist could not be read).
    void LoadBanlist();
    // Empties the list, as new.
    void clear();
    // Writes banlist.txt, then the tag bans.
    bool SaveBanlist(bool quiet);

    bool IsBanlisted(const QString& name) const { return m_index.contains(name.toLower()); }
    // The entry of an already lower-cased name, or null.
    const Entry* findLowered(const QString& lowered) const {
        const auto it = m_index.constFind(lowered);
        return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)];
    }
    // The stored reason of a listed name, or a null string.
    QString reason(const QString& name) const;
    void AddToBanlist(const QString& name, const QString& reason);
    QString RemoveFromBanlist(const QString& name);
    QString ListBanlist() const;

    const std::vector<Entry>& entries() const { return m_entries; }

    // One banlist.txt line: the name up to the first blank, the reason after it. The
    // whole line is lower-cased; leading blanks are dropped. False for control characters.
    static bool parseLine(const QString& line, Entry* entry, QString* why);

private:
    Bot& m_bot;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};
