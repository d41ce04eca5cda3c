#pragma once

#include <functional>
#include <memory>

// One of the bot's timers. Production runs on QTimer; tests run on virtual time.
// A timer with interval 0 never fires (as a disabled platform timer).
class Timer {
public:
    virtual ~Timer() = default;

    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    // Starts, or restarts from now, with the current interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setEnabled(bool enabled) { enabled ? start() : stop(); }
    void setCallback(std::function<void()> onTimeout) { m_onTimeout = std::move(onTimeout); }

protected:
    void fire() {
        if (m_onTimeout)
            m_onTimeout();
    }

private:
    std::function<void()> m_onTimeout;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer() override;
};
