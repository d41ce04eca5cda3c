#pragma once

#include "core/clock.h"

// A clock that only moves when the test says so.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15)),
                         std::uint32_t startTick = 1000)
        : m_now(start), m_tick(startTick) {}

    std::uint32_t tickCount() const override { return m_tick; }
    QDateTime now() const override { return m_now; }

    void advance(std::int64_t ms) {
        m_tick = std::uint32_t(m_tick + std::uint64_t(ms));
        m_now = m_now.addMSecs(ms);
    }
    void setNow(const QDateTime& now) { m_now = now; }
    void setTick(std::uint32_t tick) { m_tick = tick; }

private:
    QDateTime m_now;
    std::uint32_t m_tick;
};
