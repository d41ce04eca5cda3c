#pragma once
// Operators with the language's promotion rules. Operands are plain values: the
// interpreter has already replaced objects by their default values.

#include "scripting/vbs/variant.h"

namespace vbs {

enum class BinaryOp : uint8_t {
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp,
};

// Which operand of a comparison was written as a literal: a numeric literal makes the
// other side's text be read as a number, a string literal makes the other side's
// number be compared as text. Between variables a number is less than any text.
enum LiteralSide : uint8_t { NoLiteral = 0, LeftNumber = 1, RightNumber = 2, LeftText = 4, RightText = 8 };

Variant arith(BinaryOp op, const Variant& a, const Variant& b);
Variant concat(const Variant& a, const Variant& b);
Variant compare(BinaryOp op, const Variant& a, const Variant& b, uint8_t literals = NoLiteral);
Variant logical(BinaryOp op, const Variant& a, const Variant& b);
Variant negate(const Variant& a);
Variant logicalNot(const Variant& a);

// -1, 0 or 1; false when either side is Null. Used by Select Case and sorting.
bool compareValues(const Variant& a, const Variant& b, uint8_t literals, int& result);

} // namespace vbs
