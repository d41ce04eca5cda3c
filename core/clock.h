#pragma once

#include <QDateTime>
#include <cstdint>

// The time the bot sees. Production reads the system clock; tests advance a manual one.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps
    // after about 49.7 days like the platform tick count it stands for. Compare ticks
    // by subtraction (`now - then`), never by `<`, so a wrap does not break intervals.
    virtual std::uint32_t tickCount() const = 0;

    // The local date and time, with milliseconds.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::uint32_t tickCount() const override;
    QDateTime now() const override;
};
