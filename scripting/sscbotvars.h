#pragma once

#include "scripting/vbs/variant.h"

class ScriptBotPort;

// BotVars: a read-only view of the settings and the profile for scripts.
class SSCBotVars final : public vbs::Object {
public:
    explicit SSCBotVars(ScriptBotPort& bot) : m_bot(bot) {}

    std::u16string typeName() const override { return u"SSCBotVars"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

    // The property's value; false when there is no such property.
    bool property(std::u16string_view name, vbs::Variant& result) const;

private:
    ScriptBotPort& m_bot;
};
