#pragma once
// The collections of RegExp: MatchCollection and SubMatches.

#include "scripting/vbs/variant.h"

#include <vector>

namespace vbs {

// A read-only list with Count, Item (the default) and For Each: the matches of
// Execute (MatchCollection) or the groups of one match (SubMatches).
class MatchList final : public Object {
public:
    MatchList(std::u16string type, std::vector<Variant> items)
        : m_type(std::move(type)), m_items(std::move(items)) {}
    std::u16string typeName() const override { return m_type; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;
    bool enumerate(std::vector<Variant>& items) override;

private:
    std::u16string m_type;
    std::vector<Variant> m_items;
};

} // namespace vbs
