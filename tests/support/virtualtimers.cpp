#include "support/virtualtimers.h"

#include <algorithm>

class VirtualTimerFactory::VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(VirtualTimerFactory& owner) : m_owner(&owner) {
        owner.m_timers.push_back(this);
    }
    ~VirtualTimer() override {
        if (m_owner)
            std::erase(m_owner->m_timers, this);
    }

    void setInterval(int ms) override {
        m_interval = ms < 0 ? 0 : ms;
        if (m_interval == 0)
            m_active = false;
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    void start() override {
        if (m_interval <= 0 || !m_owner)
            return;
        m_active = true;
        m_due = m_owner->m_now + m_interval;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void fireNow() {
        if (m_singleShot)
            m_active = false;
        else
            m_due += m_interval;
        fire();
    }

    VirtualTimerFactory* m_owner;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    std::int64_t m_due = 0;
};

VirtualTimerFactory::~VirtualTimerFactory() {
    for (VirtualTimer* timer : m_timers)
        timer->m_owner = nullptr;
}

std::unique_ptr<Timer> VirtualTimerFactory::createTimer() {
    return std::make_unique<VirtualTimer>(*this);
}

void VirtualTimerFactory::advance(std::int64_t ms) {
    const std::int64_t end = m_now + ms;
    for (;;) {
        VirtualTimer* next = nullptr;
        for (VirtualTimer* timer : m_timers) {
            if (timer->m_active && timer->m_due <= end && (!next || timer->m_due < next->m_due))
                next = timer;
        }
        if (!next)
            break;
        m_clock.advance(next->m_due - m_now);
        m_now = next->m_due;
        next->fireNow(); // may create, start, stop or delete timers
        if (m_afterEachTimer)
            m_afterEachTimer();
    }
    m_clock.advance(end - m_now);
    m_now = end;
}

VirtualTimerFactory::Snapshot VirtualTimerFactory::snapshot() const {
    Snapshot s{m_now, m_clock, {}};
    for (VirtualTimer* timer : m_timers)
        s.timers.push_back({timer, timer->m_interval, timer->m_singleShot, timer->m_active,
                            timer->m_due});
    return s;
}

void VirtualTimerFactory::restore(const Snapshot& s) {
    // Timers due at the same moment fire in the order they were made: that order is
    // part of the state. Timers made since keep their place after the others, stopped.
    std::vector<VirtualTimer*> current;
    current.swap(m_timers);
    for (const Snapshot::TimerState& t : s.timers) {
        const auto at = std::find(current.begin(), current.end(), t.timer);
        if (at == current.end())
            continue; // deleted since: nothing to put back
        current.erase(at);
        t.timer->m_interval = t.interval;
        t.timer->m_singleShot = t.singleShot;
        t.timer->m_active = t.active;
        t.timer->m_due = t.due;
        m_timers.push_back(t.timer);
    }
    for (VirtualTimer* timer : current) {
        timer->m_active = false;
        m_timers.push_back(timer);
    }
    m_now = s.now;
    m_clock = s.clock;
}
