// CreateObject and the objects it can make.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/dictionary.h"
#include "scripting/vbs/builtins/filesystemobject.h"
#include "scripting/vbs/builtins/regexpobject.h"
#include "scripting/vbs/builtins/support.h"

namespace vbs::builtins {

Variant createObject(std::u16string_view progId, Interpreter* owner) {
    if (sameName(progId, u"Scripting.Dictionary")) return Variant::object(new Dictionary(owner));
    if (sameName(progId, u"VBScript.RegExp")) return Variant::object(new RegExpObject);
    if (sameName(progId, u"Scripting.FileSystemObject"))
        return Variant::object(new FileSystemObject);
    raise(err::CannotCreateObject, progId);
}

Variant createObject(Interpreter& interp, std::u16string_view progId) {
    if (!interp.host().fileSystem && sameName(progId, u"Scripting.FileSystemObject"))
        raise(err::CannotCreateObject, progId);
    for (const auto& factory : interp.host().objectFactories) {
        Variant made = factory(progId);
        if (made.isObject() && !made.isNothing()) return made;
    }
    return createObject(progId, &interp);
}

namespace {

// CreateObject(progid[, server]): objects on other machines are not available.
Variant fnCreateObject(CallContext& c, Args a) {
    const std::u16string progId = toString(scalar(c, a[0]));
    if (given(a, 1) && !toString(scalar(c, a[1])).empty()) raise(err::CannotCreateObject, progId);
    return createObject(c.interp, progId);
}

// New RegExp: the one class the language itself provides.
Variant fnNewRegExp(CallContext&, Args) {
    return Variant::object(new RegExpObject);
}

const Builtin kObjects[] = {
    {u"CreateObject", fnCreateObject, 1, 2},
    {u"RegExp", fnNewRegExp, 0, 0},
};

} // namespace

std::span<const Builtin> objects() {
    return kObjects;
}

} // namespace vbs::builtins
