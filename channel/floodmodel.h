#pragma once

#include <cstdint>

// Battle.net drops a client that sends chat too fast. Each line charges this model by
// its length and the charge drains with time; a line may go when the charge stays at
// or below 600 units, and one unit drains every 14 ms.
class FloodModel {
public:
    // Charges a line of `length` characters and answers 0 when it may go now;
    // otherwise answers how many milliseconds to wait (nothing is charged).
    int FloodDelay(int length, std::uint32_t now, int floodMode);
    // Drains to `now` without charging (14, 20 or 26 ms a unit by flood mode).
    void DrainFloodBudget(std::uint32_t now, int floodMode);

    // The burst rule, run as each line leaves the queue: quick successions of lines
    // add to the charge. The protections' bans skip the reset of a burst 20 seconds old.
    void noteLineSent(std::uint32_t now, bool resetStaleBurst = true);

    // Other parts charge the budget directly (bans sent past the queue, logon, ...).
    void charge(std::int64_t units) { m_budget += units; }
    // Moves the flood clock forward: the next drain then grows the budget.
    void delayClock(std::int64_t ms) { m_clock = std::uint32_t(m_clock + ms); }

    void resetClock(std::uint32_t now) {
        m_clock = now;
        m_clockSet = true;
    }

    std::int64_t budget() const { return m_budget; }
    std::uint32_t clock() const { return m_clock; }
    int burstCount() const { return m_burstCount; }

private:
    void drain(std::uint32_t now, int msPerUnit);

    static constexpr std::int64_t kStaleAfterMs = 3600 * 1000;

    std::int64_t m_budget = 0;
    std::uint32_t m_clock = 0;
    bool m_clockSet = false; // a fresh model owes nothing, whatever the tick count reads
    int m_burstCount = 0;
    std::uint32_t m_burstClock = 0;
};
