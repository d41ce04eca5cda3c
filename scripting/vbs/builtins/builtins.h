#pragma once
// Built-in functions and constants, one table per area. The interpreter registers every
// table listed by all(); a new area adds its table there and nothing else changes.

#include "scripting/vbs/interpreter.h"

#include <span>
#include <string_view>
#include <vector>

namespace vbs::builtins {

// Language-level functions: type inspection, arrays, Err, Eval, Execute, GetRef, and
// the vb... constants.
std::span<const Builtin> core();
// Len, Left, Mid, InStr, Replace, Split, Join, ... and the character functions.
std::span<const Builtin> strings();
// CStr, CInt, ..., CDate, Hex, Oct.
std::span<const Builtin> conversions();
// Abs, Int, Round, Sqr, Log, the trigonometric functions, Rnd.
std::span<const Builtin> math();
// Now, DateSerial, DateAdd, DateDiff, DatePart, FormatDateTime, FormatNumber, ... and
// the day, week and format constants.
std::span<const Builtin> datetime();
// CreateObject, New RegExp.
std::span<const Builtin> objects();
// MsgBox, InputBox and their constants.
std::span<const Builtin> dialogs();

// Every table.
const std::vector<Builtin>& all();

// The object a ProgID names, with one reference for the caller; raises 429 for a
// ProgID this engine does not provide. A dictionary belongs to `owner`, which empties
// it at its reset.
Variant createObject(std::u16string_view progId, Interpreter* owner = nullptr);
// The same, also asking the host's object factories.
Variant createObject(Interpreter& interp, std::u16string_view progId);

} // namespace vbs::builtins
