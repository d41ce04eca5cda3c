/*
 * Exposes one bot timer to scripts through two properties. Writes pass through the setters, which
 * store the value and let apply bring the real timer in line; ticks go to the host's onScTimer.
 */
#include "scripting/sctimer.h"

#include "core/timer.h"
#include "scripting/scriptbotport.h"
#include "scripting/scriptinfo.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

using vbs::Variant;

ScTimer::ScTimer(ScriptInfo& host) : m_timer(host.bot().timers().createTimer()) {
    m_timer->setCallback([&host] { host.onScTimer(); });
}

// Defined here because Timer is an incomplete type in the header.
ScTimer::~ScTimer() = default;

void ScTimer::setInterval(int ms) {
    // Raised before anything is stored, so the old interval stays in force.
    if (ms < 0) vbs::raise(vbs::err::InvalidCall);
    m_interval = ms;
    apply();
}

void ScTimer::setEnabled(bool on) {
    m_enabled = on;
    apply();
}

// Enabled with interval 0 stays stopped but remembers the flag; a later interval of 1000 then
// starts it.
void ScTimer::apply() {
    m_timer->setInterval(m_interval);
    if (m_enabled && m_interval > 0)
        m_timer->start();
    else
        m_timer->stop();
}

bool ScTimer::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                     Variant& result) {
    const bool write = kind == vbs::InvokeKind::Let;
    // Checked before the name, so a wrong count raises even for an unknown property.
    if (write ? args.size() != 1 : !args.empty()) vbs::raise(vbs::err::WrongArgCount);
    if (vbs::sameName(name, u"Interval")) {
        if (write)
            setInterval(vbs::toLong(args[0].deref()));
        else
            result = Variant::longValue(m_interval);
        return true;
    }
    if (vbs::sameName(name, u"Enabled")) {
        if (write)
            setEnabled(vbs::toBool(args[0].deref()));
        else
            result = Variant::boolean(m_enabled);
        return true;
    }
    return false;
}
