#include "channel/floodmodel.h"

#include "core/valueconversion.h"

#include <algorithm>

namespace {

// Whether tick `a` lies before tick `b`, across a wrap of the 32-bit count.
bool before(std::uint32_t a, std::uint32_t b) { return std::int32_t(b - a) > 0; }

} // namespace

void FloodModel::drain(std::uint32_t now, int msPerUnit) {
    // Ticks are compared by their signed difference, so the count may wrap. A clock
    // ahead of now was moved forward by the burst rule (seconds, not hours); one far
    // ahead is a tick from before a wrap, after weeks without a line: nothing is owed.
    const std::int64_t elapsed = m_clockSet ? std::int32_t(now - m_clock) : 0;
    if (elapsed < -kStaleAfterMs || m_budget * msPerUnit < elapsed)
        m_budget = 0;
    else
        m_budget = std::max<std::int64_t>(
            0, m_budget - std::int64_t(roundHalfEven(double(elapsed) / msPerUnit)));
    m_clock = now;
    m_clockSet = true;
}

int FloodModel::FloodDelay(int length, std::uint32_t now, int floodMode) {
    drain(now, 14);
    const std::int64_t cost = length + 185 + 20 * floodMode + m_budget;
    if (cost > 600)
        return int(cost * 14 - 8400);
    m_budget = cost;
    return 0;
}

void FloodModel::DrainFloodBudget(std::uint32_t now, int floodMode) {
    drain(now, 14 + 6 * floodMode);
}

void FloodModel::noteLineSent(std::uint32_t now, bool resetStaleBurst) {
    if (resetStaleBurst && before(std::uint32_t(m_burstClock + 20000), now))
        m_burstCount = 0;
    if (before(std::uint32_t(m_burstClock + 12000), now)) {
        m_burstClock = now;
        m_burstCount = m_burstCount > 2 ? m_burstCount - 2 : 0;
        return;
    }
    ++m_burstCount;
    if (m_burstCount > 3) {
        delayClock(3000);
        m_budget += 100;
    }
    if (m_burstCount > 4)
        m_budget += 500;
    if (m_burstCount > 5) {
        delayClock(200);
        m_budget += 400;
    }
    if (m_burstCount > 6)
        m_budget += 1000;
}
