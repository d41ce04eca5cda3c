// Language-level built-ins: the minimum the language itself needs.
#include "scripting/vbs/builtins/builtins.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errobject.h"
#include "scripting/vbs/operators.h"

#include <cmath>

namespace vbs::builtins {

namespace {

using Args = std::span<Variant>;
using Tag = Variant::Tag;

bool given(const Args& a, std::size_t i) {
    return i < a.size() && a[i].tag() != Tag::Error;
}

Variant scalar(CallContext& c, const Variant& v) { return c.interp.valueOf(v); }

// Conversions ----------------------------------------------------------------------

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
    const int32_t v = toLong(scalar(c, a[0]));
    if (v < 0 || v > 255)
        raise(err::Overflow);
    return Variant::byte(uint8_t(v));
}

Variant fnCCur(CallContext& c, Args a) {
    const double d = toDouble(scalar(c, a[0]));
    const double scaled = std::nearbyint(d * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        raise(err::Overflow);
    return Variant::currency(int64_t(scaled));
}

// Inspection -----------------------------------------------------------------------

Variant fnIsEmpty(CallContext&, Args a) { return Variant::boolean(a[0].deref().isEmpty()); }
Variant fnIsNull(CallContext&, Args a) { return Variant::boolean(a[0].deref().isNull()); }
Variant fnIsObject(CallContext&, Args a) { return Variant::boolean(a[0].deref().isObject()); }
Variant fnIsArray(CallContext&, Args a) { return Variant::boolean(a[0].deref().isArray()); }

Variant fnIsNumeric(CallContext& c, Args a) {
    const Variant v = a[0].deref().isObject() && a[0].deref().asObject() ? scalar(c, a[0]) : a[0];
    switch (v.tag()) {
    case Tag::Empty:
    case Tag::Boolean:
    case Tag::Byte:
    case Tag::Integer:
    case Tag::Long:
    case Tag::Single:
    case Tag::Double:
    case Tag::Currency: return Variant::boolean(true);
    case Tag::String: {
        double d;
        return Variant::boolean(parseNumber(v.text(), d));
    }
    default: return Variant::boolean(false);
    }
}

Variant fnTypeName(CallContext&, Args a) { return Variant::string(typeName(a[0])); }

Variant fnVarType(CallContext&, Args a) { return Variant::integer(int16_t(int(a[0].varType()))); }

Variant fnLen(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    if (v.isString())
        return Variant::longValue(int32_t(v.text().size()));
    return Variant::longValue(int32_t(toString(v).size()));
}

// Characters: Chr and Asc use the Western Windows code page, ChrW and AscW UTF-16.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Variant fnChr(CallContext& c, Args a) {
    const int32_t code = toLong(scalar(c, a[0]));
    if (code < 0 || code > 255)
        raise(err::InvalidCall);
    const char16_t ch = code >= 128 && code < 160 ? kCp1252High[code - 128] : char16_t(code);
    return Variant::string(std::u16string(1, ch));
}

Variant fnChrW(CallContext& c, Args a) {
    const int32_t code = toLong(scalar(c, a[0]));
    if (code < -32768 || code > 65535)
        raise(err::InvalidCall);
    return Variant::string(std::u16string(1, char16_t(uint16_t(code))));
}

Variant fnAsc(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    const std::u16string s = toString(v);
    if (s.empty())
        raise(err::InvalidCall);
    const char16_t ch = s[0];
    if (ch < 128 || (ch >= 160 && ch < 256))
        return Variant::integer(int16_t(ch));
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch)
            return Variant::integer(int16_t(128 + i));
    return Variant::integer(63); // not in the code page: '?'
}

Variant fnAscW(CallContext& c, Args a) {
    const std::u16string s = toString(scalar(c, a[0]));
    if (s.empty())
        raise(err::InvalidCall);
    return Variant::integer(int16_t(s[0]));
}

// Arrays -----------------------------------------------------------------------------

Variant fnArray(CallContext& c, Args a) {
    const int32_t upper = int32_t(a.size()) - 1;
    ArrayData* arr = c.interp.newArray(std::span<const int32_t>(&upper, 1));
    for (std::size_t i = 0; i < a.size(); ++i)
        arr->items[i] = a[i].deref();
    return Variant::array(arr);
}

Variant bound(CallContext& c, Args a, bool upperBound) {
    const Variant& v = a[0].deref();
    if (!v.isArray())
        raise(err::TypeMismatch);
    const ArrayData* arr = v.asArray();
    const int32_t dim = given(a, 1) ? toLong(scalar(c, a[1])) : 1;
    if (dim < 1 || std::size_t(dim) > arr->upper.size())
        raise(err::SubscriptOutOfRange);
    return Variant::longValue(upperBound ? arr->upper[std::size_t(dim - 1)] : 0);
}

Variant fnUBound(CallContext& c, Args a) { return bound(c, a, true); }
Variant fnLBound(CallContext& c, Args a) { return bound(c, a, false); }

// Numbers ------------------------------------------------------------------------------

Variant integerPart(CallContext& c, Args a, bool floorIt) {
    const Variant v = scalar(c, a[0]);
    switch (v.tag()) {
    case Tag::Null: return Variant::null();
    case Tag::Empty: return Variant::integer(0);
    case Tag::Boolean: return Variant::integer(v.asBool() ? -1 : 0);
    case Tag::Byte:
    case Tag::Integer:
    case Tag::Long: return v;
    case Tag::Single: return Variant::single(floorIt ? std::floor(v.asSingle()) : std::trunc(v.asSingle()));
    case Tag::Currency: {
        const double d = double(v.asCurrency()) / 10000.0;
        return Variant::currency(int64_t((floorIt ? std::floor(d) : std::trunc(d)) * 10000.0));
    }
    case Tag::Date: return Variant::date(floorIt ? std::floor(v.asDate()) : std::trunc(v.asDate()));
    default: {
        const double d = toDouble(v);
        return Variant::dbl(floorIt ? std::floor(d) : std::trunc(d));
    }
    }
}

Variant fnInt(CallContext& c, Args a) { return integerPart(c, a, true); }
Variant fnFix(CallContext& c, Args a) { return integerPart(c, a, false); }

Variant fnAbs(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    if (toDouble(v) < 0)
        return negate(v);
    if (v.isString() || v.isEmpty())
        return Variant::dbl(toDouble(v));
    return v;
}

Variant fnRnd(CallContext& c, Args a) {
    const double arg = given(a, 0) ? toDouble(scalar(c, a[0])) : 1.0;
    return Variant::single(float(c.interp.rnd(arg)));
}

Variant fnRandomize(CallContext& c, Args a) {
    if (given(a, 0))
        c.interp.randomize(toDouble(scalar(c, a[0])), false);
    else
        c.interp.randomize(0, true);
    return Variant();
}

// The language's own statements in function form ----------------------------------------

Variant fnErr(CallContext& c, Args) { return Variant::object(&c.interp.errObject()); }

Variant fnEval(CallContext& c, Args a) {
    return c.interp.evalCode(c.frame, toString(scalar(c, a[0])));
}

Variant fnExecute(CallContext& c, Args a) {
    return c.interp.executeCode(c.frame, toString(scalar(c, a[0])), false);
}

Variant fnExecuteGlobal(CallContext& c, Args a) {
    return c.interp.executeCode(c.frame, toString(scalar(c, a[0])), true);
}

Variant fnGetRef(CallContext& c, Args a) {
    const std::u16string name = toString(scalar(c, a[0]));
    const Procedure* p = c.interp.findProcedure(c.interp.currentModule(c.frame), name);
    if (!p)
        p = c.interp.findProcedure(c.interp.globalModule(), name);
    if (!p)
        raise(err::InvalidCall);
    return Variant::object(new ProcedureRef(c.interp, *p));
}

Variant fnScriptEngine(CallContext&, Args) { return Variant::string(std::u16string(u"VBScript")); }
Variant fnMajor(CallContext&, Args) { return Variant::longValue(5); }
Variant fnMinor(CallContext&, Args) { return Variant::longValue(8); }
Variant fnBuild(CallContext&, Args) { return Variant::longValue(16384); }

// Constants ------------------------------------------------------------------------------

#define VBS_TEXT_CONSTANT(fn, text)                                                            \
    Variant fn(CallContext&, Args) { return Variant::string(std::u16string(text)); }
#define VBS_LONG_CONSTANT(fn, value)                                                           \
    Variant fn(CallContext&, Args) { return Variant::longValue(value); }
#define VBS_INT_CONSTANT(fn, value)                                                            \
    Variant fn(CallContext&, Args) { return Variant::integer(value); }

VBS_TEXT_CONSTANT(cCrLf, u"\r\n")
VBS_TEXT_CONSTANT(cCr, u"\r")
VBS_TEXT_CONSTANT(cLf, u"\n")
VBS_TEXT_CONSTANT(cTab, u"\t")
VBS_TEXT_CONSTANT(cVerticalTab, u"\v")
VBS_TEXT_CONSTANT(cFormFeed, u"\f")
VBS_TEXT_CONSTANT(cBack, u"\b")
VBS_TEXT_CONSTANT(cNullString, u"")
Variant cNullChar(CallContext&, Args) { return Variant::string(std::u16string(1, u'\0')); }
VBS_LONG_CONSTANT(cObjectError, int32_t(0x80040000))
VBS_INT_CONSTANT(cTrue, -1)
VBS_INT_CONSTANT(cFalse, 0)
VBS_INT_CONSTANT(cUseDefault, -2)
VBS_INT_CONSTANT(cEmpty, 0)
VBS_INT_CONSTANT(cNull, 1)
VBS_INT_CONSTANT(cInteger, 2)
VBS_INT_CONSTANT(cLong, 3)
VBS_INT_CONSTANT(cSingle, 4)
VBS_INT_CONSTANT(cDouble, 5)
VBS_INT_CONSTANT(cCurrency, 6)
VBS_INT_CONSTANT(cDate, 7)
VBS_INT_CONSTANT(cString, 8)
VBS_INT_CONSTANT(cObject, 9)
VBS_INT_CONSTANT(cError, 10)
VBS_INT_CONSTANT(cBoolean, 11)
VBS_INT_CONSTANT(cVariant, 12)
VBS_INT_CONSTANT(cDataObject, 13)
VBS_INT_CONSTANT(cByte, 17)
VBS_INT_CONSTANT(cArray, 8192)
VBS_INT_CONSTANT(cBinaryCompare, 0)
VBS_INT_CONSTANT(cTextCompare, 1)

const Builtin kCore[] = {
    {u"CStr", fnCStr, 1, 1},
    {u"CInt", fnCInt, 1, 1},
    {u"CLng", fnCLng, 1, 1},
    {u"CDbl", fnCDbl, 1, 1},
    {u"CSng", fnCSng, 1, 1},
    {u"CBool", fnCBool, 1, 1},
    {u"CByte", fnCByte, 1, 1},
    {u"CCur", fnCCur, 1, 1},
    {u"IsEmpty", fnIsEmpty, 1, 1},
    {u"IsNull", fnIsNull, 1, 1},
    {u"IsObject", fnIsObject, 1, 1},
    {u"IsArray", fnIsArray, 1, 1},
    {u"IsNumeric", fnIsNumeric, 1, 1},
    {u"TypeName", fnTypeName, 1, 1},
    {u"VarType", fnVarType, 1, 1},
    {u"Len", fnLen, 1, 1},
    {u"Chr", fnChr, 1, 1},
    {u"ChrW", fnChrW, 1, 1},
    {u"Asc", fnAsc, 1, 1},
    {u"AscW", fnAscW, 1, 1},
    {u"Array", fnArray, 0, 255},
    {u"UBound", fnUBound, 1, 2},
    {u"LBound", fnLBound, 1, 2},
    {u"Int", fnInt, 1, 1},
    {u"Fix", fnFix, 1, 1},
    {u"Abs", fnAbs, 1, 1},
    {u"Rnd", fnRnd, 0, 1},
    {u"Randomize", fnRandomize, 0, 1},
    {u"Err", fnErr, 0, 0},
    {u"Eval", fnEval, 1, 1},
    {u"Execute", fnExecute, 1, 1},
    {u"ExecuteGlobal", fnExecuteGlobal, 1, 1},
    {u"GetRef", fnGetRef, 1, 1},
    {u"ScriptEngine", fnScriptEngine, 0, 0},
    {u"ScriptEngineMajorVersion", fnMajor, 0, 0},
    {u"ScriptEngineMinorVersion", fnMinor, 0, 0},
    {u"ScriptEngineBuildVersion", fnBuild, 0, 0},
    {u"vbCrLf", cCrLf, 0, 0},
    {u"vbNewLine", cCrLf, 0, 0},
    {u"vbCr", cCr, 0, 0},
    {u"vbLf", cLf, 0, 0},
    {u"vbTab", cTab, 0, 0},
    {u"vbVerticalTab", cVerticalTab, 0, 0},
    {u"vbFormFeed", cFormFeed, 0, 0},
    {u"vbBack", cBack, 0, 0},
    {u"vbNullString", cNullString, 0, 0},
    {u"vbNullChar", cNullChar, 0, 0},
    {u"vbObjectError", cObjectError, 0, 0},
    {u"vbTrue", cTrue, 0, 0},
    {u"vbFalse", cFalse, 0, 0},
    {u"vbUseDefault", cUseDefault, 0, 0},
    {u"vbEmpty", cEmpty, 0, 0},
    {u"vbNull", cNull, 0, 0},
    {u"vbInteger", cInteger, 0, 0},
    {u"vbLong", cLong, 0, 0},
    {u"vbSingle", cSingle, 0, 0},
    {u"vbDouble", cDouble, 0, 0},
    {u"vbCurrency", cCurrency, 0, 0},
    {u"vbDate", cDate, 0, 0},
    {u"vbString", cString, 0, 0},
    {u"vbObject", cObject, 0, 0},
    {u"vbError", cError, 0, 0},
    {u"vbBoolean", cBoolean, 0, 0},
    {u"vbVariant", cVariant, 0, 0},
    {u"vbDataObject", cDataObject, 0, 0},
    {u"vbByte", cByte, 0, 0},
    {u"vbArray", cArray, 0, 0},
    {u"vbBinaryCompare", cBinaryCompare, 0, 0},
    {u"vbTextCompare", cTextCompare, 0, 0},
};

} // namespace

std::span<const Builtin> core() { return kCore; }

} // namespace vbs::builtins
