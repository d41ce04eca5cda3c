#pragma once
// Parsing: tokens to a Chunk, one function per statement, a precedence ladder for
// expressions from Imp (loosest) to ^ (tightest). Names are resolved to slots at the
// end of the chunk, once every declaration (and every class member) is known.

#include "scripting/vbs/ast.h"

#include <memory>
#include <string_view>

namespace vbs {

struct ParseOptions {
    bool dynamic = false;        // Execute inside a procedure: names resolved at run time
    bool expressionOnly = false; // Eval: one expression
};

// Raises a compile ScriptError with line, column and the source line.
std::unique_ptr<Chunk> parse(std::u16string_view source, const ParseOptions& options = {});

} // namespace vbs
