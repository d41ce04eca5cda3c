#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct ClanMember {
    QString name;
    std::uint8_t rank = 0;
    std::uint8_t status = 0;
    QString location;
};

// The clan's member list as the server last sent it, with the changes since.
class ClanList {
public:
    int Count() const { return int(m_members.size()); }
    // Sizes an empty list for `count` entries and fills from the first; does nothing
    // while the list has entries.
    void setCount(int count);
    // Writes the next entry; a full list grows by one.
    void AddMember(const QString& name, std::uint8_t rank, std::uint8_t status,
                   const QString& location);
    // Removes the first entry of that name (any letter case).
    void DelMember(const QString& name);
    QStringList NameArray() const;
    // The entry of that name, or an empty one (rank 0, status 0).
    ClanMember find(const QString& name) const;
    // The entry of that name, or null; valid until the list changes.
    const ClanMember* member(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // Replaces the entry's rank, status and location and its name's letter case; adds
    // the member when none matches.
    void update(const QString& name, std::uint8_t rank, std::uint8_t status,
                const QString& location);
    QList<ClanMember> membersOfRank(std::uint8_t rank) const;
    const QList<ClanMember>& members() const { return m_members; }
    // The clan view's order: chieftain, shamans, grunts and peons (each group latest
    // first), then the other ranks as they came.
    QList<ClanMember> drawOrder() const;
    void clear();

private:
    int indexOf(const QString& name) const;

    QList<ClanMember> m_members;
    int m_next = 0;
};
