#pragma once

#include "scripting/vbs/variant.h"

#include <memory>

class ScriptInfo;
class Timer;

// scTimer: the one plain timer control scripts share. Interval in milliseconds (0 never
// fires) and Enabled; each tick raises scTimer_Timer. It keeps its state across script
// reloads.
class ScTimer final : public vbs::Object {
public:
    explicit ScTimer(ScriptInfo& host);
    ~ScTimer() override;

    std::u16string typeName() const override { return u"Timer"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

    int interval() const { return m_interval; }
    bool enabled() const { return m_enabled; }
    void setInterval(int ms);
    void setEnabled(bool on);

private:
    void apply();

    std::unique_ptr<Timer> m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};
