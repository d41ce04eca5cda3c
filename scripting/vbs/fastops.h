#pragma once
// The operators on Integer, Long and Double operands, inline, for the evaluator's hot
// paths (loop counters, indexes, arithmetic in tight loops). They decline everything
// else, and every result the general operators must shape themselves: an overflow into
// a wider subtype, a division by zero, a result that is no finite number. The caller
// then goes the general way (operators.h), which also raises the errors, so both ways
// always agree.

#include "scripting/vbs/operators.h"
#include "scripting/vbs/variant.h"

#include <cmath>
#include <cstdint>

// The compiler's size heuristics keep these out of line otherwise, which costs more than
// the operation itself. Not in sanitizer builds: there the forced inlining makes the
// interpreter's functions so large that instrumenting them takes minutes per file, for
// speed that such a build does not need.
#if defined(__SANITIZE_ADDRESS__)
#define VBS_HOT_INLINE inline
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VBS_HOT_INLINE inline
#endif
#endif
#ifndef VBS_HOT_INLINE
#define VBS_HOT_INLINE [[gnu::always_inline]] inline
#endif

namespace vbs::fast {

// Integer or Long: the value; false for any other subtype. (Comparisons rather than a
// switch: a jump table costs more than these two tests.)
VBS_HOT_INLINE bool whole(const Variant& v, int64_t& out) {
    if (v.tag() == Variant::Tag::Integer) {
        out = v.asInteger();
        return true;
    }
    if (v.tag() == Variant::Tag::Long) {
        out = v.asLong();
        return true;
    }
    return false;
}

// Integer, Long or Double: the value as a double; false for any other subtype.
VBS_HOT_INLINE bool real(const Variant& v, double& out) {
    if (v.tag() == Variant::Tag::Double) {
        out = v.asDouble();
        return true;
    }
    int64_t i;
    if (!whole(v, i)) return false;
    out = double(i);
    return true;
}

VBS_HOT_INLINE bool isComparison(BinaryOp op) {
    return op >= BinaryOp::Eq && op <= BinaryOp::Ge;
}

template <typename T> VBS_HOT_INLINE bool compareWith(BinaryOp op, T x, T y) {
    switch (op) {
    case BinaryOp::Eq:
        return x == y;
    case BinaryOp::Ne:
        return x != y;
    case BinaryOp::Lt:
        return x < y;
    case BinaryOp::Gt:
        return x > y;
    case BinaryOp::Le:
        return x <= y;
    default:
        return x >= y; // Ge
    }
}

// A comparison of two numbers (Integer, Long, Double); false when either is something
// else. Whole numbers compare exactly, anything with a Double as doubles, as the
// general comparison does; literals do not matter between two numbers.
VBS_HOT_INLINE bool compare(BinaryOp op, const Variant& l, const Variant& r, bool& out) {
    int64_t x, y;
    if (whole(l, x) && whole(r, y)) {
        out = compareWith(op, x, y);
        return true;
    }
    double dx, dy;
    if (real(l, dx) && real(r, dy)) {
        out = compareWith(op, dx, dy);
        return true;
    }
    return false;
}

// out as binary() says. Integer results stay Integer while they fit, then Long, as the promotion ladder says.
VBS_HOT_INLINE bool wholeResult(int64_t r, bool bothInteger, Variant& out) {
    if (bothInteger && r >= -32768 && r <= 32767) {
        out.setInteger(int16_t(r));
        return true;
    }
    if (!bothInteger && r >= INT32_MIN && r <= INT32_MAX) {
        out.setLong(int32_t(r));
        return true;
    }
    return false; // overflow: the general rules widen it
}

VBS_HOT_INLINE bool realResult(double r, Variant& out) {
    if (!std::isfinite(r)) return false;
    out.setDouble(r);
    return true;
}

// The result of op on two numbers (Integer, Long, Double), or false to go the general way.
// out must hold nothing that needs releasing (a number, Empty, ...): it is overwritten
// as it is, and only when the result is known.
VBS_HOT_INLINE bool binary(BinaryOp op, const Variant& l, const Variant& r, Variant& out) {
    if (isComparison(op)) {
        bool b;
        if (!compare(op, l, r, b)) return false;
        out.setBoolean(b);
        return true;
    }
    int64_t x, y;
    if (whole(l, x) && whole(r, y)) {
        const bool bothInteger =
            l.tag() == Variant::Tag::Integer && r.tag() == Variant::Tag::Integer;
        switch (op) {
        case BinaryOp::Add:
            return wholeResult(x + y, bothInteger, out);
        case BinaryOp::Sub:
            return wholeResult(x - y, bothInteger, out);
        case BinaryOp::Mul:
            return wholeResult(x * y, bothInteger, out);
        case BinaryOp::Div:
            return y != 0 && realResult(double(x) / double(y), out);
        case BinaryOp::IntDiv:
            return y != 0 && wholeResult(x / y, bothInteger, out);
        case BinaryOp::Mod:
            return y != 0 && wholeResult(x % y, bothInteger, out);
        default:
            return false;
        }
    }
    double dx, dy;
    if (real(l, dx) && real(r, dy)) {
        switch (op) {
        case BinaryOp::Add:
            return realResult(dx + dy, out);
        case BinaryOp::Sub:
            return realResult(dx - dy, out);
        case BinaryOp::Mul:
            return realResult(dx * dy, out);
        case BinaryOp::Div:
            return dy != 0 && realResult(dx / dy, out);
        default:
            return false; // \ and Mod round their Double operands first
        }
    }
    return false;
}

} // namespace vbs::fast
