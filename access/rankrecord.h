#pragma once

#include <QString>

#include <cstdint>

// One rank of ranks.txt: what a user who receives it gets.
struct RankRecord {
    QString name; // compared without regard to case
    std::int16_t access = 0;
    QString flags;
    bool safelist = false; // holders belong on the safelist
    QString greeting;      // said instead of the general greeting when a holder joins
};
