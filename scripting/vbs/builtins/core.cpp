// Language-level built-ins: the minimum the language itself needs.
#include "scripting/vbs/builtins/builtins.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errobject.h"
#include "scripting/vbs/operators.h"

#include <algorithm>
#include <cmath>

namespace vbs::builtins {

namespace {

using Args = std::span<Variant>;
using Tag = Variant::Tag;

bool given(const Args& a, std::size_t i) {
    return i < a.size() && a[i].tag() != Tag::Error;
}

Variant scalar(CallContext& c, const Variant& v) { return c.interp.valueOf(v); }

// Inspection -----------------------------------------------------------------------

Variant fnIsEmpty(CallContext&, Args a) { return Variant::boolean(a[0].deref().isEmpty()); }
Variant fnIsNull(CallContext&, Args a) { return Variant::boolean(a[0].deref().isNull()); }
Variant fnIsObject(CallContext&, Args a) { return Variant::boolean(a[0].deref().isObject()); }
Variant fnIsArray(CallContext&, Args a) { return Variant::boolean(a[0].deref().isArray()); }

// The value IsNumeric and IsDate look at: an object's default value. An object without
// one (and Nothing) is neither a number nor a date, which is no error.
bool inspected(CallContext& c, const Variant& arg, Variant& out) {
    const Variant& v = arg.deref();
    if (!v.isObject()) {
        out = v;
        return true;
    }
    if (!v.asObject())
        return false;
    try {
        out = scalar(c, v);
    } catch (ScriptError& e) {
        if (e.number != err::NoSuchMember || e.line != 0)
            throw; // raised by the default property's own code
        return false;
    }
    return true;
}

Variant fnIsNumeric(CallContext& c, Args a) {
    Variant v;
    if (!inspected(c, a[0], v))
        return Variant::boolean(false);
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

Variant fnIsDate(CallContext& c, Args a) {
    Variant v;
    if (!inspected(c, a[0], v))
        return Variant::boolean(false);
    if (v.tag() == Tag::Date)
        return Variant::boolean(true);
    double serial;
    return Variant::boolean(v.isString() && parseDate(v.text(), serial));
}

Variant fnRGB(CallContext& c, Args a) {
    int32_t rgb = 0;
    for (int i = 2; i >= 0; --i) {
        int32_t part = toLong(scalar(c, a[std::size_t(i)]));
        if (part < 0)
            raise(err::InvalidCall);
        rgb = rgb * 256 + std::min(part, 255);
    }
    return Variant::longValue(rgb);
}

Variant fnTypeName(CallContext&, Args a) { return Variant::string(typeName(a[0])); }

// An object with a default property gives the subtype of that property's value; an
// object without one, or whose default member needs arguments, is an object (9).
Variant fnVarType(CallContext& c, Args a) {
    const Variant& v = a[0].deref();
    if (v.isObject() && v.asObject()) {
        try {
            return Variant::integer(int16_t(int(scalar(c, v).varType())));
        } catch (ScriptError& e) {
            if ((e.number != err::NoSuchMember && e.number != err::WrongArgCount) || e.line != 0)
                throw; // raised by the default property's own code
        }
    }
    return Variant::integer(int16_t(int(v.varType())));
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
VBS_LONG_CONSTANT(cBlack, 0x000000)
VBS_LONG_CONSTANT(cRed, 0x0000FF)
VBS_LONG_CONSTANT(cGreen, 0x00FF00)
VBS_LONG_CONSTANT(cYellow, 0x00FFFF)
VBS_LONG_CONSTANT(cBlue, 0xFF0000)
VBS_LONG_CONSTANT(cMagenta, 0xFF00FF)
VBS_LONG_CONSTANT(cCyan, 0xFFFF00)
VBS_LONG_CONSTANT(cWhite, 0xFFFFFF)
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
VBS_INT_CONSTANT(cDatabaseCompare, 2)

const Builtin kCore[] = {
    {u"IsEmpty", fnIsEmpty, 1, 1},
    {u"IsNull", fnIsNull, 1, 1},
    {u"IsObject", fnIsObject, 1, 1},
    {u"IsArray", fnIsArray, 1, 1},
    {u"IsNumeric", fnIsNumeric, 1, 1},
    {u"IsDate", fnIsDate, 1, 1},
    {u"RGB", fnRGB, 3, 3},
    {u"TypeName", fnTypeName, 1, 1},
    {u"VarType", fnVarType, 1, 1},
    {u"Array", fnArray, 0, 255},
    {u"UBound", fnUBound, 1, 2},
    {u"LBound", fnLBound, 1, 2},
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
    {u"vbBlack", cBlack, 0, 0},
    {u"vbRed", cRed, 0, 0},
    {u"vbGreen", cGreen, 0, 0},
    {u"vbYellow", cYellow, 0, 0},
    {u"vbBlue", cBlue, 0, 0},
    {u"vbMagenta", cMagenta, 0, 0},
    {u"vbCyan", cCyan, 0, 0},
    {u"vbWhite", cWhite, 0, 0},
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
    {u"vbDatabaseCompare", cDatabaseCompare, 0, 0},
};

} // namespace

std::span<const Builtin> core() { return kCore; }

} // namespace vbs::builtins
