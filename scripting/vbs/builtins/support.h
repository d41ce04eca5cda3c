#pragma once
// Helpers shared by the built-in tables: argument access and conversion with the
// language's rules for missing, Null and out-of-range arguments.

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <span>
#include <string>

namespace vbs::builtins {

using Args = std::span<Variant>;
using Tag = Variant::Tag;

// An argument left out (f(a, , b) or fewer arguments than the table allows).
inline bool given(const Args& a, std::size_t i) {
    return i < a.size() && a[i].deref().tag() != Tag::Error;
}

// The value of an argument, objects reduced to their default value.
inline Variant scalar(CallContext& c, const Variant& v) { return c.interp.valueOf(v); }

// A whole-number argument: Null raises 94, text that is no number 13, rounding is
// half to even and a value outside Long raises 6.
inline int32_t longArg(CallContext& c, const Variant& v) { return toLong(scalar(c, v)); }

// The compare argument of the text functions: 0 binary, 1 text; anything else 5.
inline bool textCompareArg(CallContext& c, const Args& a, std::size_t i) {
    if (!given(a, i))
        return false;
    const int32_t mode = longArg(c, a[i]);
    if (mode != 0 && mode != 1)
        raise(err::InvalidCall);
    return mode == 1;
}

// Case mapping for the letters of the Latin, Greek and Cyrillic alphabets, which is
// what text comparison and LCase/UCase need for the texts scripts handle.
char16_t lowerChar(char16_t c);
char16_t upperChar(char16_t c);

// Finds needle in hay from position from (0-based); npos when absent.
std::size_t findText(std::u16string_view hay, std::u16string_view needle, std::size_t from,
                     bool text);
// Finds the last needle that ends at or before end (0-based, exclusive).
std::size_t findTextReverse(std::u16string_view hay, std::u16string_view needle,
                            std::size_t end, bool text);
// -1, 0 or 1.
int compareText(std::u16string_view a, std::u16string_view b, bool text);

// A one-dimensional array of the given values.
Variant makeArray(CallContext& c, std::vector<Variant> items);

} // namespace vbs::builtins
