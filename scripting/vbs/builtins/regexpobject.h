#pragma once
// VBScript.RegExp (New RegExp, CreateObject("VBScript.RegExp")). Execute returns a
// MatchList of MatchObjects. The pattern is compiled when it is first used (that is where a bad
// pattern raises its error) and kept until Pattern, IgnoreCase or MultiLine change.

#include "scripting/vbs/builtins/regex.h"
#include "scripting/vbs/variant.h"

#include <memory>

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

} // namespace vbs
