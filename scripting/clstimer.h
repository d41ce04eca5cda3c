#pragma once

#include "scripting/vbs/variant.h"

#include <QString>

class ScriptInfo;

// A named script timer: when it expires it runs the procedure named after it
// ("My Timer" runs My_Timer_Timer) in the module that made it. Time is counted in ticks
// of ScriptInfo::kTimerTick, whatever time really passed.
class clsTimer final : public vbs::Object {
public:
    explicit clsTimer(ScriptInfo& host) : m_host(host) {}

    std::u16string typeName() const override { return u"clsTimer"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

    void setName(const vbs::Variant& v) { m_name = v; }
    void setFile(const vbs::Variant& v) { m_file = v; }
    void setInterval(const vbs::Variant& v);
    void setTimeLeft(const vbs::Variant& v);
    void setTimeWaiting(const vbs::Variant& v);
    void setEnabled(const vbs::Variant& v) { m_enabled = v; }
    bool enabled() const;

    // One tick: counts the time down and runs the procedure when it is up.
    void Update();
    void ExecuteTimer();
    // The procedure: the trimmed name, blanks made "_", then "_Timer".
    QString procedureName() const;

private:
    double number(const vbs::Variant& v) const;

    ScriptInfo& m_host;
    vbs::Variant m_name;
    vbs::Variant m_file;
    vbs::Variant m_interval = vbs::Variant::dbl(0);
    vbs::Variant m_timeLeft = vbs::Variant::dbl(0);
    vbs::Variant m_timeWaiting = vbs::Variant::dbl(0);
    vbs::Variant m_enabled = vbs::Variant::boolean(false);
};
