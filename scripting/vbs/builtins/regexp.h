#pragma once
// VBScript.RegExp and the objects its Execute returns: MatchCollection, Match and
// SubMatches. The pattern is compiled when it is first used (that is where a bad
// pattern raises its error) and kept until Pattern, IgnoreCase or MultiLine change.

#include "scripting/vbs/builtins/regex.h"
#include "scripting/vbs/variant.h"

#include <memory>
#include <optional>

namespace vbs {

class RegExpObject final : public Object {
public:
    std::u16string typeName() const override { return u"IRegExp2"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    const Regex& regex();
    Variant execute(std::u16string_view text);
    std::u16string replace(std::u16string_view text, const Variant& replacement);

    std::u16string m_pattern;
    bool m_global = false;
    bool m_ignoreCase = false;
    bool m_multiLine = false;
    std::unique_ptr<Regex> m_compiled;
};

// One match: Value (the default), FirstIndex (0-based), Length, SubMatches.
class MatchObject final : public Object {
public:
    MatchObject(std::u16string value, int32_t firstIndex, std::vector<Variant> subMatches)
        : m_value(std::move(value)), m_firstIndex(firstIndex), m_subMatches(std::move(subMatches)) {}
    std::u16string typeName() const override { return u"IMatch2"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    std::u16string m_value;
    int32_t m_firstIndex;
    std::vector<Variant> m_subMatches; // Empty for a group that took no part
};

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
