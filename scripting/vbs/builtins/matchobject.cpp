#include "scripting/vbs/builtins/matchobject.h"

#include "scripting/vbs/builtins/matchlist.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

namespace vbs {

namespace {

void requireArgs(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) raise(err::WrongArgCount);
}

} // namespace

bool MatchObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                         Variant& result) {
    if (kind != InvokeKind::Method && kind != InvokeKind::Get) return false;
    if (name.empty() || sameName(name, u"value")) {
        requireArgs(args, 0);
        result = Variant::string(m_value);
    } else if (sameName(name, u"firstindex")) {
        requireArgs(args, 0);
        result = Variant::longValue(m_firstIndex);
    } else if (sameName(name, u"length")) {
        requireArgs(args, 0);
        result = Variant::longValue(int32_t(m_value.size()));
    } else if (sameName(name, u"submatches")) {
        Variant list = Variant::object(new MatchList(u"ISubMatches", m_subMatches));
        if (args.empty()) // m.SubMatches(1) indexes the collection straight away
            result = std::move(list);
        else if (!list.asObject()->invoke(u"", kind, args, result))
            return false;
    } else {
        return false;
    }
    return true;
}

} // namespace vbs
