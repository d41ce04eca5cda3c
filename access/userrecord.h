#pragma once

#include <QString>

#include <cstdint>

// One account known to the bot. A record whose name is empty is a free slot.
struct UserRecord {
    QString name;            // as typed when added; compared without regard to case
    std::int16_t access = 0; // 0: no access
    QString flags;           // letters, case-sensitive
    QString rank;            // free text; empty: none

    bool isFree() const { return name.isEmpty(); }
};
