#pragma once

#include "scripting/vbs/variant.h"

class ScriptInfo;

// What ssc.GetScriptControl hands back: the script engine itself, as scripts drive it
// (Language, Eval, ExecuteStatement, AddCode, Run on the global module).
class ScriptControl final : public vbs::Object {
public:
    explicit ScriptControl(ScriptInfo& host) : m_host(host) {}

    std::u16string typeName() const override { return u"ScriptControl"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

private:
    ScriptInfo& m_host;
};
