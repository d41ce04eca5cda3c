#include "access/sortednamelist.h"

#include <algorithm>

void SortedNameList::clear(int freeSlots) {
    m_names = QStringList(); // storage included: as a new list
    m_freeSlots = freeSlots;
}

void SortedNameList::assign(QStringList names, int freeSlots) {
    std::sort(names.begin(), names.end());
    m_names = std::move(names);
    m_freeSlots = freeSlots;
}

bool SortedNameList::contains(const QString& lowered) const {
    return std::binary_search(m_names.cbegin(), m_names.cend(), lowered);
}

void SortedNameList::add(const QString& lowered) {
    if (m_freeSlots > 0)
        --m_freeSlots;
    else
        m_freeSlots += 1; // two new keep, the first of which is used
    m_names.insert(std::lower_bound(m_names.begin(), m_names.end(), lowered), lowered);
}

bool SortedNameList::removeOne(const QString& lowered) {
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), lowered);
    if (it == m_names.end() || *it != lowered)
        return false;
    m_names.erase(it);
    ++m_freeSlots;
    return true;
}

int SortedNameList::removeIf(const std::function<bool(const QString&)>& pred) {
    const qsizetype removed = m_names.removeIf(pred);
    m_freeSlots += int(removed);
    return int(removed);
}

void SortedNameList::truncate(int keep) {
    if (keep >= slotCount())
        return;
    if (keep <= m_freeSlots) {
        m_freeSlots = std::max(keep, 0);
        m_names.clear();
        return;
    }
    m_names.resize(keep - m_freeSlots);
}
