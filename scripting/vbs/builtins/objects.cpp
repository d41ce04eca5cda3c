// CreateObject and the objects it can make.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/dictionary.h"
#include "scripting/vbs/builtins/support.h"

namespace vbs::builtins {

Variant createObject(std::u16string_view progId) {
    if (sameName(progId, u"Scripting.Dictionary"))
        return Variant::object(new Dictionary);
    raise(err::CannotCreateObject, progId);
}

namespace {

// CreateObject(progid[, server]): objects on other machines are not available.
Variant fnCreateObject(CallContext& c, Args a) {
    const std::u16string progId = toString(scalar(c, a[0]));
    if (given(a, 1) && !toString(scalar(c, a[1])).empty())
        raise(err::CannotCreateObject, progId);
    return createObject(progId);
}

const Builtin kObjects[] = {
    {u"CreateObject", fnCreateObject, 1, 2},
};

} // namespace

std::span<const Builtin> objects() { return kObjects; }

} // namespace vbs::builtins
