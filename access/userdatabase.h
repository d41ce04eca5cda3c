#pragma once

#include "access/userrecord.h"

#include <QHash>
#include <QString>

#include <vector>

class Bot;

// The user table (users.txt): who has which access level, flags and rank.
// Slots are numbered from 1; a free slot has an empty name. New names take the first
// free slot and the table never compacts, so an entry keeps its place (and the file
// its order). Names are indexed by their lower-cased form, which keeps lookups fast
// for large tables while answering exactly as a first-match scan would.
class UserDatabase {
public:
    static constexpr const char* kFileName = "users.txt";
    static constexpr int kInitialSlots = 20;
    static constexpr int kBotAccess = 999;

    explicit UserDatabase(Bot& bot);

    // Empties the table and reads users.txt. Lines that are not records are reported
    // and set aside; every readable record is kept.
    void LoadUsers();
    // Empties the table, as new: no user, the first slots free.
    void clear() { reset(); }
    // Rewrites users.txt from the used slots in table order, atomically.
    bool SaveUsers(bool quiet);

    int GetAccess(const QString& name) const;
    QString GetFlags(const QString& name) const;
    QString GetRank(const QString& name) const;
    bool contains(const QString& name) const { return findSlot(name) >= 0; }
    // The stored spelling of a listed name, or empty.
    QString storedName(const QString& name) const;

    void SetUser(const QString& name, int access, const QString& flags, const QString& rank);
    QString RemoveUser(const QString& name);
    QString SetUserRank(const QString& name, const QString& rank);
    QString SetUserFlags(const QString& name, const QString& flags);
    // Changes a listed user's access, flags and rank together (the clan
    // synchronisation); false when the name is not listed.
    bool updateUser(const QString& name, int access, const QString& flags, const QString& rank);

    QString DescribeUser(const QString& name) const;
    QString FindUsers(const QString& pattern) const;
    QString ListUsers() const;

    // Whether `speaker` may act on `target` (ban, kick, remove ...): the bot always;
    // otherwise only on lower access, and below 70 never on a safelisted user.
    bool CanActOn(const QString& speaker, const QString& target) const;

    bool isBotName(const QString& name) const;

    int slotCount() const { return int(m_slots.size()); }
    // Slot `index`, 1-based.
    const UserRecord& slot(int index) const { return m_slots[size_t(index - 1)]; }
    int userCount() const { return int(m_index.size()); }

    // Parses one users.txt line into a record. False with a description and a code
    // (13 type mismatch, 62 too few or too many fields) when it is not a record.
    static bool parseLine(QStringView line, UserRecord* record, QString* why, int* code);
    static QString formatLine(const UserRecord& record);

private:
    // parseLine without copying: the fields stay views into the line.
    static bool splitLine(QStringView line, QStringView (&fields)[4], std::int16_t* access,
                          QString* why, int* code);
    int findSlot(const QString& name) const; // 0-based, or -1
    int takeFreeSlot();
    void reset();

    Bot& m_bot;
    std::vector<UserRecord> m_slots;
    QHash<QString, int> m_index; // lower-cased name -> 0-based slot
    int m_freeHint = 0;          // no free slot lies below this one
};
