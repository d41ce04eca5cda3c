// Conversion functions: the C... family, Hex and Oct.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/support.h"

#include <cmath>

namespace vbs::builtins {

namespace {

// The date range the language knows: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
constexpr double kLastDate = 2958466.0; // exclusive: the day after the last one

Variant fnCStr(CallContext& c, Args a) { return Variant::string(toString(scalar(c, a[0]))); }

Variant fnCInt(CallContext& c, Args a) { return Variant::integer(toInteger(scalar(c, a[0]))); }

Variant fnCLng(CallContext& c, Args a) { return Variant::longValue(toLong(scalar(c, a[0]))); }

Variant fnCDbl(CallContext& c, Args a) { return Variant::dbl(toDouble(scalar(c, a[0]))); }

Variant fnCSng(CallContext& c, Args a) {
    const double d = toDouble(scalar(c, a[0]));
    if (std::fabs(d) > 3.402823466e38)
        raise(err::Overflow);
    return Variant::single(float(d));
}

Variant fnCBool(CallContext& c, Args a) { return Variant::boolean(toBool(scalar(c, a[0]))); }

Variant fnCByte(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.tag() == Tag::Boolean) // True is all bits set
        return Variant::byte(v.asBool() ? 255 : 0);
    const int32_t n = toLong(v);
    if (n < 0 || n > 255)
        raise(err::Overflow);
    return Variant::byte(uint8_t(n));
}

Variant fnCCur(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.tag() == Tag::Currency)
        return v;
    const double scaled = std::nearbyint(toDouble(v) * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        raise(err::Overflow);
    return Variant::currency(int64_t(scaled));
}

Variant fnCDate(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    double serial;
    switch (v.tag()) {
    case Tag::Date: return v;
    case Tag::String:
        if (!parseDate(v.text(), serial) && !parseNumber(v.text(), serial))
            raise(err::TypeMismatch);
        break;
    default: serial = toDouble(v); break;
    }
    if (!(serial >= kFirstDate && serial < kLastDate))
        raise(err::Overflow);
    return Variant::date(serial);
}

// Hex and Oct show an Integer (or Boolean) in 16 bits and everything else in 32, so
// Hex(-1) is "FFFF" and Hex(CLng(-1)) "FFFFFFFF".
Variant radix(CallContext& c, Args a, int bitsPerDigit) {
    const Variant v = scalar(c, a[0]);
    uint32_t bits;
    switch (v.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: bits = 0; break;
    case Tag::Byte: bits = v.asByte(); break;
    case Tag::Integer: bits = uint16_t(v.asInteger()); break;
    case Tag::Boolean: bits = v.asBool() ? 0xFFFF : 0; break;
    default: bits = uint32_t(toLong(v)); break;
    }
    const char16_t* digits = u"0123456789ABCDEF";
    const uint32_t mask = (1u << bitsPerDigit) - 1;
    std::u16string out;
    do {
        out.insert(out.begin(), digits[bits & mask]);
        bits >>= bitsPerDigit;
    } while (bits);
    return Variant::string(std::move(out));
}

Variant fnHex(CallContext& c, Args a) { return radix(c, a, 4); }
Variant fnOct(CallContext& c, Args a) { return radix(c, a, 3); }

const Builtin kConversions[] = {
    {u"CStr", fnCStr, 1, 1},   {u"CInt", fnCInt, 1, 1},   {u"CLng", fnCLng, 1, 1},
    {u"CDbl", fnCDbl, 1, 1},   {u"CSng", fnCSng, 1, 1},   {u"CBool", fnCBool, 1, 1},
    {u"CByte", fnCByte, 1, 1}, {u"CCur", fnCCur, 1, 1},   {u"CDate", fnCDate, 1, 1},
    {u"Hex", fnHex, 1, 1},     {u"Oct", fnOct, 1, 1},
};

} // namespace

std::span<const Builtin> conversions() { return kConversions; }

} // namespace vbs::builtins
