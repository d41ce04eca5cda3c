#include "core/clock.h"

#include <ctime>

std::uint32_t SystemClock::tickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms); // wraps on purpose
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
