#pragma once

#include "core/timer.h"
#include "support/manualclock.h"

#include <cstdint>
#include <functional>
#include <vector>

// Timers on virtual time: advance() moves the manual clock and fires every timer that
// falls due on the way, in time order, each at its own moment.
class VirtualTimerFactory final : public TimerFactory {
public:
    explicit VirtualTimerFactory(ManualClock& clock) : m_clock(clock) {}
    ~VirtualTimerFactory() override;

    std::unique_ptr<Timer> createTimer() override;

    // Moves time forward by `ms`, firing due timers along the way.
    void advance(std::int64_t ms);
    ManualClock& clock() { return m_clock; }
    // Virtual milliseconds since the factory was made; never wraps, unlike the tick count.
    std::int64_t elapsed() const { return m_now; }
    // Runs after every timer that fires, at its moment: a test's peer (a server in
    // memory) answers what the timer made the bot send before time moves on.
    void setAfterEachTimer(std::function<void()> hook) { m_afterEachTimer = std::move(hook); }
    // The timers that exist, running or not.
    int timerCount() const { return int(m_timers.size()); }

    // Every timer as it stands (its order among the others, interval, mode, whether and
    // when it is due) and the clock with them, to go back to later.
    struct Snapshot;
    Snapshot snapshot() const;
    // Puts the clock and every timer of the snapshot back as they were; a timer made
    // since is stopped.
    void restore(const Snapshot& snapshot);

private:
    friend class VirtualTimer;
    class VirtualTimer;
    std::int64_t m_now = 0;
    ManualClock& m_clock;
    std::vector<VirtualTimer*> m_timers;
    std::function<void()> m_afterEachTimer;
};

struct VirtualTimerFactory::Snapshot {
    struct TimerState {
        VirtualTimer* timer;
        int interval;
        bool singleShot;
        bool active;
        std::int64_t due;
    };
    std::int64_t now = 0;
    ManualClock clock;
    std::vector<TimerState> timers;
};
