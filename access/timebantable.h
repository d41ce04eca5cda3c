#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The users banned for a time and the seconds each has left. Entries keep their place;
// a freed entry (empty name) is reused by the next addition. The one-second moderation
// tick counts them down and unbans who is due.
class TimebanTable {
public:
    struct Entry {
        QString name; // lower-cased; empty when free
        std::int32_t seconds = 0;
    };

    // Nothing when the user already has an entry: a timeban is never extended.
    void AddTimeban(const QString& name, std::int32_t seconds);
    void ClearTimeban(const QString& name);
    void clear() { m_entries = std::vector<Entry>(), ++m_revision; } // storage included: as a new table
    // Counts one second down for every entry (down to 0) and, when `liftDue`, frees those
    // whose time is up (a ban of n seconds on the n-th call, or the first call with
    // `liftDue` after that); answers the freed names in table order.
    std::vector<QString> countDown(bool liftDue);
    // Grows with every entry added or freed (not with the count-down), for savers.
    std::uint64_t revision() const { return m_revision; }
    // Seconds left for the user, or -1 without an entry.
    std::int32_t secondsLeft(const QString& name) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    // "Timebans:" with name/seconds entries, four to a line, and the count.
    QString listText() const;

private:
    std::vector<Entry> m_entries;
    std::uint64_t m_revision = 0;
};
