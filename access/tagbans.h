#pragma once

#include "access/wildcardpattern.h"

#include <QHash>
#include <QString>

#include <vector>

class Bot;

// The tag bans (tagbans.txt): wildcard patterns banned on sight when they match a
// joining user's name or clan tag. Slots keep file and insertion order (an empty slot is
// free) and the first matching slot decides. The patterns are compiled once, and an
// index by first character lets a check skip the patterns that cannot match.
class TagBans {
public:
    static constexpr const char* kFileName = "tagbans.txt";

    explicit TagBans(Bot& bot);

    void LoadTagBans();
    // Empties the list, as new.
    void clear();
    bool SaveTagBans(bool quiet);

    void AddTagBan(const QString& pattern);
    QString RemoveTagBan(const QString& pattern);
    QString ListTagBans() const;

    // The first slot (0-based) whose pattern matches the lower-cased text, or -1.
    int firstMatch(const QString& lowered) const;
    // The pattern of a slot.
    const QString& pattern(int slot) const { return m_slots[size_t(slot)].pattern(); }

    int slotCount() const { return int(m_slots.size()); }
    int tagCount() const;

private:
    void invalidate() { m_indexed = false; }
    void buildIndex() const;

    Bot& m_bot;
    std::vector<WildcardPattern> m_slots; // an empty pattern is a free slot

    // Slots by the literal character their pattern begins with, and the slots whose
    // pattern begins with a wildcard; both in slot order.
    mutable QHash<QChar, std::vector<int>> m_byFirst;
    mutable std::vector<int> m_anyFirst;
    mutable bool m_indexed = false;
};
