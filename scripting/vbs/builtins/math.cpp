// Math functions.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/support.h"

#include <cmath>

namespace vbs::builtins {

namespace {

// A result that left the Double range is an overflow, not an infinity.
Variant finite(double d) {
    if (!std::isfinite(d))
        raise(err::Overflow);
    return Variant::dbl(d);
}

double numberArg(CallContext& c, const Variant& v) { return toDouble(scalar(c, v)); }

// Int and Fix keep the subtype where it can hold the result.
Variant integerPart(CallContext& c, Args a, bool floorIt) {
    const Variant v = scalar(c, a[0]);
    auto part = [floorIt](double d) { return floorIt ? std::floor(d) : std::trunc(d); };
    switch (v.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: return Variant::integer(0);
    case Tag::Boolean: return Variant::integer(v.asBool() ? -1 : 0);
    case Tag::Byte:
    case Tag::Integer:
    case Tag::Long: return v;
    case Tag::Single: return Variant::single(float(part(v.asSingle())));
    case Tag::Currency: {
        const int64_t units = v.asCurrency() / 10000, rest = v.asCurrency() % 10000;
        const int64_t whole = floorIt && rest < 0 ? units - 1 : units;
        return Variant::currency(whole * 10000);
    }
    case Tag::Date: return Variant::date(part(v.asDate()));
    default: return Variant::dbl(part(toDouble(v)));
    }
}

Variant fnInt(CallContext& c, Args a) { return integerPart(c, a, true); }
Variant fnFix(CallContext& c, Args a) { return integerPart(c, a, false); }

Variant fnAbs(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    switch (v.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: return Variant::integer(0);
    case Tag::Boolean: return Variant::integer(v.asBool() ? 1 : 0);
    case Tag::Byte: return v;
    case Tag::Integer:
        if (v.asInteger() == -32768)
            return Variant::longValue(32768);
        return Variant::integer(int16_t(std::abs(v.asInteger())));
    case Tag::Long:
        if (v.asLong() == INT32_MIN)
            return Variant::dbl(2147483648.0);
        return Variant::longValue(std::abs(v.asLong()));
    case Tag::Single: return Variant::single(std::fabs(v.asSingle()));
    case Tag::Currency:
        if (v.asCurrency() == INT64_MIN)
            raise(err::Overflow);
        return Variant::currency(v.asCurrency() < 0 ? -v.asCurrency() : v.asCurrency());
    case Tag::Date: return Variant::date(std::fabs(v.asDate()));
    default: return Variant::dbl(std::fabs(toDouble(v)));
    }
}

Variant fnSgn(CallContext& c, Args a) {
    const double d = numberArg(c, a[0]);
    return Variant::integer(int16_t(d > 0 ? 1 : (d < 0 ? -1 : 0)));
}

Variant fnAtn(CallContext& c, Args a) { return finite(std::atan(numberArg(c, a[0]))); }
Variant fnCos(CallContext& c, Args a) { return finite(std::cos(numberArg(c, a[0]))); }
Variant fnSin(CallContext& c, Args a) { return finite(std::sin(numberArg(c, a[0]))); }
Variant fnTan(CallContext& c, Args a) { return finite(std::tan(numberArg(c, a[0]))); }
Variant fnExp(CallContext& c, Args a) { return finite(std::exp(numberArg(c, a[0]))); }

Variant fnLog(CallContext& c, Args a) {
    const double d = numberArg(c, a[0]);
    if (!(d > 0))
        raise(err::InvalidCall);
    return finite(std::log(d));
}

Variant fnSqr(CallContext& c, Args a) {
    const double d = numberArg(c, a[0]);
    if (d < 0)
        raise(err::InvalidCall);
    return finite(std::sqrt(d));
}

// Round(x[, digits]): halves go to the even neighbour, as in every conversion.
Variant fnRound(CallContext& c, Args a) {
    int32_t digits = 0;
    if (given(a, 1)) {
        digits = longArg(c, a[1]);
        if (digits < 0)
            raise(err::InvalidCall);
    }
    const Variant v = scalar(c, a[0]);
    auto round = [digits](double d) {
        if (digits == 0)
            return roundHalfEven(d);
        if (digits > 22)
            return d;
        const double scale = std::pow(10.0, digits);
        const double scaled = d * scale;
        if (!std::isfinite(scaled))
            return d;
        return roundHalfEven(scaled) / scale;
    };
    switch (v.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: return Variant::integer(0);
    case Tag::Boolean:
    case Tag::Byte:
    case Tag::Integer:
    case Tag::Long: return v;
    case Tag::Single: return Variant::single(float(round(v.asSingle())));
    case Tag::Currency: {
        if (digits >= 4)
            return v;
        const int64_t unit = digits == 0 ? 10000 : (digits == 1 ? 1000 : (digits == 2 ? 100 : 10));
        const int64_t q = v.asCurrency() / unit, r = v.asCurrency() % unit;
        int64_t rounded = q;
        const int64_t twice = 2 * (r < 0 ? -r : r);
        if (twice > unit || (twice == unit && (q & 1)))
            rounded += r < 0 ? -1 : 1;
        return Variant::currency(rounded * unit);
    }
    default: return finite(round(toDouble(v)));
    }
}

Variant fnRnd(CallContext& c, Args a) {
    const double arg = given(a, 0) ? numberArg(c, a[0]) : 1.0;
    return Variant::single(float(c.interp.rnd(arg)));
}

Variant fnRandomize(CallContext& c, Args a) {
    if (given(a, 0))
        c.interp.randomize(numberArg(c, a[0]), false);
    else
        c.interp.randomize(0, true);
    return Variant();
}

const Builtin kMath[] = {
    {u"Int", fnInt, 1, 1},     {u"Fix", fnFix, 1, 1},   {u"Abs", fnAbs, 1, 1},
    {u"Sgn", fnSgn, 1, 1},     {u"Atn", fnAtn, 1, 1},   {u"Cos", fnCos, 1, 1},
    {u"Sin", fnSin, 1, 1},     {u"Tan", fnTan, 1, 1},   {u"Exp", fnExp, 1, 1},
    {u"Log", fnLog, 1, 1},     {u"Sqr", fnSqr, 1, 1},   {u"Round", fnRound, 1, 2},
    {u"Rnd", fnRnd, 0, 1},     {u"Randomize", fnRandomize, 0, 1},
};

} // namespace

std::span<const Builtin> math() { return kMath; }

} // namespace vbs::builtins
