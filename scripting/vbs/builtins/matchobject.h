#pragma once
// One match of RegExp.Execute: Value (the default), FirstIndex (0-based), Length and
// SubMatches.

#include "scripting/vbs/variant.h"

#include <vector>

namespace vbs {

class MatchObject final : public Object {
public:
    MatchObject(std::u16string value, int32_t firstIndex, std::vector<Variant> subMatches)
        : m_value(std::move(value)), m_firstIndex(firstIndex), m_subMatches(std::move(subMatches)) {
    }
    std::u16string typeName() const override { return u"IMatch2"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    std::u16string m_value;
    int32_t m_firstIndex;
    std::vector<Variant> m_subMatches; // Empty for a group that took no part
};

} // namespace vbs
