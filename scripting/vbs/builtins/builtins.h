#pragma once
// Built-in functions and constants, one table per area. The interpreter registers every
// table listed by all(); a new area (strings, dates, math, objects) adds its table
// there and nothing else changes.

#include "scripting/vbs/interpreter.h"

#include <span>
#include <vector>

namespace vbs::builtins {

// Language-level functions: conversions, type inspection, arrays, Err, Eval,
// Execute, GetRef, random numbers, and the vb... constants.
std::span<const Builtin> core();

// Every table.
const std::vector<Builtin>& all();

} // namespace vbs::builtins
