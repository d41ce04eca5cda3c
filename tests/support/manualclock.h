#pragma once

#include "core/clock.h"

// A clock that only moves when the test says so.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15)),
                         std::uint32_t startTick = 1000)
        : m_base(start), m_tick(startTick) {}

    std::uint32_t tickCount() const override { return m_tick; }
    // Worked out when asked: local date arithmetic costs a time-zone lookup, and virtual
    // timers advance the clock far more often than anything reads the date.
    QDateTime now() const override { return m_base.addMSecs(m_sinceBase); }

    void advance(std::int64_t ms) {
        m_tick = std::uint32_t(m_tick + std::uint64_t(ms));
        m_sinceBase += ms;
    }
    void setNow(const QDateTime& now) {
        m_base = now;
        m_sinceBase = 0;
    }
    void setTick(std::uint32_t tick) { m_tick = tick; }

private:
    QDateTime m_base;
    std::int64_t m_sinceBase = 0;
    std::uint32_t m_tick;
};
