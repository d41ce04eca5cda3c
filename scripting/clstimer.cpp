/*
 * Counts a script's timer down in fixed ticks and runs a procedure by name when the time is up. On
 * an enabled timer Update moves one tick from the time left to the time waited; at zero it reloads
 * both from the interval, and then ExecuteTimer passes the file and the procedure name to the
 * host. Scripts reach the fields through invoke, and the three time setters keep time left plus
 * time waited equal to the interval.
 */
#include "scripting/clstimer.h"

#include "scripting/scriptinfo.h"
#include "scripting/scriptvalues.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

using vbs::Variant;

double clsTimer::number(const Variant& v) const {
    const Variant& d = v.deref();
    return d.isEmpty() ? 0.0 : vbs::toDouble(d);
}

bool clsTimer::enabled() const {
    try {
        // The setter stores whatever the script wrote, so a value that has no truth value shows up
        // here; it counts as off instead of raising on a tick.
        return vbs::toBool(m_enabled.deref());
    } catch (...) {
        return false;
    }
}

void clsTimer::setInterval(const Variant& v) {
    const double interval = number(v); // raises 13 for a text that is no number
    // Stored after the conversion has succeeded, so a bad value leaves the interval and both
    // counters as they were. The script reads back the value it wrote, not the double.
    m_interval = v.deref();
    m_timeLeft = Variant::dbl(interval);
    m_timeWaiting = Variant::dbl(0);
}

void clsTimer::setTimeLeft(const Variant& v) {
    const double interval = number(m_interval);
    double left = number(v);
    // With an interval of 10, writing 15 gives 10 left and 0 waited, and writing 4 gives 4 and 6.
    // A negative value is kept and lets the next enabled tick expire.
    if (left > interval) left = interval;
    m_timeLeft = Variant::dbl(left);
    m_timeWaiting = Variant::dbl(interval - left);
}

void clsTimer::setTimeWaiting(const Variant& v) {
    double waiting = number(v);
    if (waiting < 0) waiting = 0;
    m_timeWaiting = Variant::dbl(waiting);
    m_timeLeft = Variant::dbl(number(m_interval) - waiting);
}

void clsTimer::Update() {
    if (!enabled()) return;
    constexpr double kTick = ScriptInfo::kTimerTick / 1000.0;
    double left = number(m_timeLeft) - kTick;
    m_timeLeft = Variant::dbl(left);
    m_timeWaiting = Variant::dbl(number(m_timeWaiting) + kTick);
    // Ticks are summed in binary fractions: a hair above zero is zero.
    if (left <= 1e-9) {
        // Reloaded before the procedure runs, so that a new interval or time left set inside it is
        // not overwritten afterwards.
        m_timeLeft = Variant::dbl(number(m_interval));
        m_timeWaiting = Variant::dbl(0);
        ExecuteTimer();
    }
}

QString clsTimer::procedureName() const {
    QString name = ScriptValues::text(m_name).trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QLatin1String("_Timer");
}

void clsTimer::ExecuteTimer() {
    // Keeps itself alive: the procedure may drop the script's last reference.
    const Variant self = Variant::object(this);
    m_host.executeTimer(ScriptValues::text(m_file), procedureName());
}

bool clsTimer::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                      Variant& result) {
    using K = vbs::InvokeKind;
    const bool write = kind == K::Let || kind == K::Set;
    auto is = [&](const char16_t* member) { return vbs::sameName(name, member); };
    if (is(u"Update") || is(u"ExecuteTimer")) {
        if (write || !args.empty()) vbs::raise(vbs::err::WrongArgCount);
        // A script calling ExecuteTimer runs the procedure even on a disabled timer and leaves the
        // countdown alone.
        is(u"Update") ? Update() : ExecuteTimer();
        return true;
    }
    struct Field {
        const char16_t* name;
        Variant clsTimer::*value;
        void (clsTimer::*set)(const Variant&);
    };
    static const Field kFields[] = {
        {u"Name", &clsTimer::m_name, &clsTimer::setName},
        {u"File", &clsTimer::m_file, &clsTimer::setFile},
        {u"Interval", &clsTimer::m_interval, &clsTimer::setInterval},
        {u"TimeLeft", &clsTimer::m_timeLeft, &clsTimer::setTimeLeft},
        {u"TimeWaiting", &clsTimer::m_timeWaiting, &clsTimer::setTimeWaiting},
        {u"Enabled", &clsTimer::m_enabled, &clsTimer::setEnabled},
    };
    for (const Field& f : kFields) {
        if (!is(f.name)) continue;
        if (write) {
            if (args.size() != 1) vbs::raise(vbs::err::WrongArgCount);
            (this->*f.set)(args[0].deref());
        } else {
            if (!args.empty()) vbs::raise(vbs::err::WrongArgCount);
            result = this->*f.value;
        }
        return true;
    }
    return false;
}
