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
