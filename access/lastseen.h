#pragma once

#include <QString>

#include <vector>

class Bot;

// When users of some standing were last active, for the seen command: lastseen.txt,
// bounded by [LastSeen] MaxUsers and kept sorted by name. The seen texts are written
// as "yyyy-MM-dd hh:mm:ss", so that ordering the texts orders the moments.
class LastSeenList {
public:
    struct Entry {
        QString name; // lower-cased
        QString seen;
    };
    static constexpr const char* kFileName = "lastseen.txt";

    explicit LastSeenList(Bot& bot) : m_bot(bot) {}

    void LoadLastSeen();
    // Writes every entry; `quiet` leaves out the confirmation. Nothing is written while
    // the list is switched off, so the file of an earlier run stays as it was.
    bool SaveLastSeen(bool quiet);
    void UpdateLastSeen(const QString& name);
    QString LastSeenReply(const QString& name) const;
    void clear() { m_entries.clear(); }

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    void add(const QString& lowered, const QString& seen);
    // Removes the entries seen longest ago until at most `max` are left.
    void trim(int max);
    std::vector<Entry>::iterator find(const QString& lowered);
    void sort();

    Bot& m_bot;
    std::vector<Entry> m_entries; // sorted by name
};
