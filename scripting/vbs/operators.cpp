#include "scripting/vbs/operators.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

#include <cmath>

namespace vbs {

using Tag = Variant::Tag;

namespace {

// Numeric ranks of the promotion ladder.
enum Rank { RByte = 1, RInteger = 2, RLong = 3, RSingle = 4, RDouble = 5, RCurrency = 6, RDate = 7 };

// The numeric form of an operand: strings become Double, Empty and Boolean Integer.
Rank rankOf(const Variant& v, double& d, int64_t& i) {
    switch (v.tag()) {
    case Tag::Empty: i = 0; d = 0; return RInteger;
    case Tag::Boolean: i = v.asBool() ? -1 : 0; d = double(i); return RInteger;
    case Tag::Byte: i = v.asByte(); d = double(i); return RByte;
    case Tag::Integer: i = v.asInteger(); d = double(i); return RInteger;
    case Tag::Long: i = v.asLong(); d = double(i); return RLong;
    case Tag::Single: d = v.asSingle(); return RSingle;
    case Tag::Double: d = v.asDouble(); return RDouble;
    case Tag::Currency: i = v.asCurrency(); d = double(i) / 10000.0; return RCurrency;
    case Tag::Date: d = v.asDate(); return RDate;
    case Tag::String: d = toDouble(v); return RDouble;
    default: raise(err::TypeMismatch);
    }
}

Variant integerResult(int64_t r, Rank rank) {
    if (rank == RByte && r >= 0 && r <= 255)
        return Variant::byte(uint8_t(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767)
        return Variant::integer(int16_t(r));
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant::longValue(int32_t(r));
    return Variant::dbl(double(r));
}

Variant floatResult(double r, Rank rank) {
    if (!std::isfinite(r))
        raise(err::Overflow);
    if (rank == RSingle && std::fabs(r) <= 3.402823466e38)
        return Variant::single(float(r));
    return Variant::dbl(r);
}

Variant dateResult(double r) {
    if (!std::isfinite(r) || r < -657434.0 || r >= 2958466.0)
        raise(err::Overflow);
    return Variant::date(r);
}

int64_t roundToLong(double d) {
    d = roundHalfEven(d);
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        raise(err::Overflow);
    return int64_t(d);
}

} // namespace

Variant arith(BinaryOp op, const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull())
        return Variant::null();
    if (op == BinaryOp::Add && (a.isString() || a.isEmpty()) && (b.isString() || b.isEmpty()) &&
        !(a.isEmpty() && b.isEmpty()))
        return concat(a, b);
    double da, db;
    int64_t ia = 0, ib = 0;
    const Rank ra = rankOf(a, da, ia), rb = rankOf(b, db, ib);
    Rank rank = ra > rb ? ra : rb;
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul: {
        if (rank == RDate) {
            const double r = op == BinaryOp::Add ? da + db : op == BinaryOp::Sub ? da - db : da * db;
            if (op == BinaryOp::Mul || (op == BinaryOp::Sub && ra == RDate && rb == RDate))
                return floatResult(r, RDouble);
            return dateResult(r);
        }
        if (rank == RCurrency) {
            if ((ra == RSingle || ra == RDouble) || (rb == RSingle || rb == RDouble))
                rank = RDouble;
            else {
                const long double x = (long double)da, y = (long double)db;
                const long double r = op == BinaryOp::Add ? x + y : op == BinaryOp::Sub ? x - y : x * y;
                const long double scaled = std::nearbyint(r * 10000.0L);
                if (!(scaled >= -9.2233720368547758e18L && scaled <= 9.2233720368547758e18L))
                    raise(err::Overflow);
                return Variant::currency(int64_t(scaled));
            }
        }
        if (rank <= RLong) {
            const int64_t r = op == BinaryOp::Add ? ia + ib : op == BinaryOp::Sub ? ia - ib : ia * ib;
            return integerResult(r, rank);
        }
        const double r = op == BinaryOp::Add ? da + db : op == BinaryOp::Sub ? da - db : da * db;
        return floatResult(r, rank);
    }
    case BinaryOp::Div: {
        if (db == 0) {
            if (da == 0)
                raise(err::Overflow);
            raise(err::DivisionByZero);
        }
        return floatResult(da / db, (ra == RSingle && rb <= RSingle) || (rb == RSingle && ra <= RSingle)
                                        ? RSingle
                                        : RDouble);
    }
    case BinaryOp::IntDiv:
    case BinaryOp::Mod: {
        const int64_t x = rank <= RLong ? ia : roundToLong(da);
        const int64_t y = rank <= RLong ? ib : roundToLong(db);
        if (y == 0)
            raise(err::DivisionByZero);
        const int64_t r = op == BinaryOp::IntDiv ? x / y : x % y;
        const Rank resultRank = (ra <= RInteger && rb <= RInteger) ? (ra == RByte && rb == RByte ? RByte : RInteger) : RLong;
        return integerResult(r, resultRank);
    }
    case BinaryOp::Pow: {
        if (da < 0 && db != std::floor(db))
            raise(err::InvalidCall);
        if (da == 0 && db < 0)
            raise(err::InvalidCall);
        return floatResult(std::pow(da, db), RDouble);
    }
    default: break;
    }
    raise(err::TypeMismatch);
}

Variant concat(const Variant& a, const Variant& b) {
    if (a.isNull() && b.isNull())
        return Variant::null();
    std::u16string s;
    if (!a.isNull())
        s = a.isString() ? std::u16string(a.text()) : toString(a);
    if (!b.isNull()) {
        if (b.isString())
            s.append(b.text());
        else
            s += toString(b);
    }
    return Variant::string(std::move(s));
}

static int cmpNum(double x, double y) { return x < y ? -1 : x > y ? 1 : 0; }

static int cmpText(std::u16string_view x, std::u16string_view y) {
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool compareValues(const Variant& a, const Variant& b, uint8_t literals, int& result) {
    if (a.isNull() || b.isNull())
        return false;
    const bool as = a.isString(), bs = b.isString();
    if (as && bs) {
        result = cmpText(a.text(), b.text());
        return true;
    }
    if (!as && !bs) {
        if (a.tag() == Tag::Object || b.tag() == Tag::Object || a.isArray() || b.isArray())
            raise(err::TypeMismatch);
        // Integer subtypes compare exactly; everything else as Double.
        const auto exactInt = [](const Variant& v, int64_t& i) {
            switch (v.tag()) {
            case Tag::Empty: i = 0; return true;
            case Tag::Boolean: i = v.asBool() ? -1 : 0; return true;
            case Tag::Byte: i = v.asByte(); return true;
            case Tag::Integer: i = v.asInteger(); return true;
            case Tag::Long: i = v.asLong(); return true;
            default: return false;
            }
        };
        int64_t x, y;
        if (exactInt(a, x) && exactInt(b, y)) {
            result = x < y ? -1 : x > y ? 1 : 0;
            return true;
        }
        result = cmpNum(toDouble(a), toDouble(b));
        return true;
    }
    // One side is text.
    const Variant& other = as ? b : a;
    if (other.isEmpty()) {
        result = as ? cmpText(a.text(), u"") : cmpText(u"", b.text());
        return true;
    }
    if (other.tag() == Tag::Object || other.isArray())
        raise(err::TypeMismatch);
    const bool numberIsLiteral = as ? (literals & RightNumber) : (literals & LeftNumber);
    const bool textIsLiteral = as ? (literals & LeftText) : (literals & RightText);
    if (numberIsLiteral) {
        const double x = toDouble(as ? a : b); // raises 13 for text that is no number
        result = as ? cmpNum(x, toDouble(b)) : cmpNum(toDouble(a), x);
        return true;
    }
    if (textIsLiteral) {
        result = as ? cmpText(a.text(), toString(b)) : cmpText(toString(a), b.text());
        return true;
    }
    result = as ? 1 : -1; // a number is less than any text
    return true;
}

Variant compare(BinaryOp op, const Variant& a, const Variant& b, uint8_t literals) {
    int r = 0;
    if (!compareValues(a, b, literals, r))
        return Variant::null();
    bool t = false;
    switch (op) {
    case BinaryOp::Eq: t = r == 0; break;
    case BinaryOp::Ne: t = r != 0; break;
    case BinaryOp::Lt: t = r < 0; break;
    case BinaryOp::Gt: t = r > 0; break;
    case BinaryOp::Le: t = r <= 0; break;
    case BinaryOp::Ge: t = r >= 0; break;
    default: break;
    }
    return Variant::boolean(t);
}

namespace {

// Operand of a bitwise operator: value and whether it fits in an Integer.
struct Bits {
    int64_t value;
    Rank rank;
    bool isBool;
};

Bits bitsOf(const Variant& v) {
    switch (v.tag()) {
    case Tag::Boolean: return {v.asBool() ? -1 : 0, RInteger, true};
    case Tag::Empty: return {0, RInteger, false};
    case Tag::Byte: return {v.asByte(), RByte, false};
    case Tag::Integer: return {v.asInteger(), RInteger, false};
    case Tag::Long: return {v.asLong(), RLong, false};
    case Tag::String:
        if (sameName(v.text(), u"true"))
            return {-1, RInteger, true};
        if (sameName(v.text(), u"false"))
            return {0, RInteger, true};
        return {roundToLong(toDouble(v)), RLong, false};
    default: return {roundToLong(toDouble(v)), RLong, false};
    }
}

Variant bitsResult(int64_t r, const Bits& a, const Bits& b) {
    if (a.isBool && b.isBool)
        return Variant::boolean(r != 0);
    if (a.rank == RByte && b.rank == RByte)
        return Variant::byte(uint8_t(r));
    if (a.rank <= RInteger && b.rank <= RInteger)
        return Variant::integer(int16_t(r));
    return Variant::longValue(int32_t(r));
}

} // namespace

Variant logical(BinaryOp op, const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return Variant::null();
        const Variant& other = a.isNull() ? b : a;
        const Bits o = bitsOf(other);
        switch (op) {
        case BinaryOp::And:
            if (o.value == 0)
                return bitsResult(0, o, o);
            return Variant::null();
        case BinaryOp::Or:
            if (o.value == -1 || (o.rank == RByte && o.value == 255))
                return bitsResult(o.value, o, o);
            return Variant::null();
        case BinaryOp::Imp:
            if (a.isNull()) // Null Imp x: true when x is all ones
                return o.value == -1 ? bitsResult(-1, o, o) : Variant::null();
            return o.value == 0 ? bitsResult(-1, o, o) : Variant::null();
        default: return Variant::null();
        }
    }
    const Bits x = bitsOf(a), y = bitsOf(b);
    int64_t r = 0;
    switch (op) {
    case BinaryOp::And: r = x.value & y.value; break;
    case BinaryOp::Or: r = x.value | y.value; break;
    case BinaryOp::Xor: r = x.value ^ y.value; break;
    case BinaryOp::Eqv: r = ~(x.value ^ y.value); break;
    case BinaryOp::Imp: r = ~x.value | y.value; break;
    default: raise(err::TypeMismatch);
    }
    return bitsResult(r, x, y);
}

Variant logicalNot(const Variant& a) {
    if (a.isNull())
        return Variant::null();
    const Bits x = bitsOf(a);
    return bitsResult(~x.value, x, x);
}

Variant negate(const Variant& a) {
    switch (a.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: return Variant::integer(0);
    case Tag::Boolean: return Variant::integer(a.asBool() ? 1 : 0);
    case Tag::Byte: return Variant::integer(int16_t(-int(a.asByte())));
    case Tag::Integer: return integerResult(-int64_t(a.asInteger()), RInteger);
    case Tag::Long: return integerResult(-int64_t(a.asLong()), RLong);
    case Tag::Single: return Variant::single(-a.asSingle());
    case Tag::Double: return Variant::dbl(-a.asDouble());
    case Tag::Currency: return Variant::currency(-a.asCurrency());
    case Tag::Date: return Variant::date(-a.asDate());
    case Tag::String: return Variant::dbl(-toDouble(a));
    default: raise(err::TypeMismatch);
    }
}

} // namespace vbs
