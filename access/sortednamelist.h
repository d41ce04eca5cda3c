#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A list of lower-cased names kept sorted by code unit at all times and searched by
// halving, as the join checks need. It keeps the slot arithmetic of the lists it
// serves: a count of free slots, which sort before every name, beside the names.
class SortedNameList {
public:
    void clear(int freeSlots = 0);
    // Replaces the contents; the names are sorted here.
    void assign(QStringList names, int freeSlots);

    bool contains(const QString& lowered) const;
    // Takes a free slot for the name, or grows by two slots when there is none.
    void add(const QString& lowered);
    // Frees the slot of one copy of the name; false when absent.
    bool removeOne(const QString& lowered);
    // Frees every slot whose name satisfies `pred`; the number freed.
    int removeIf(const std::function<bool(const QString&)>& pred);
    // Keeps the first `keep` slots in sort order (free ones first).
    void truncate(int keep);

    int slotCount() const { return m_freeSlots + int(m_names.size()); }
    int freeSlots() const { return m_freeSlots; }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    int m_freeSlots = 0;
};
