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

bool MatchList::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                       Variant& result) {
    if (kind != InvokeKind::Method && kind != InvokeKind::Get) return false;
    if (name.empty() || sameName(name, u"item")) {
        requireArgs(args, 1);
        const int32_t i = toLong(defaultValue(args[0].deref()));
        if (i < 0 || std::size_t(i) >= m_items.size()) raise(err::InvalidCall);
        result = m_items[std::size_t(i)];
        return true;
    }
    if (sameName(name, u"count")) {
        requireArgs(args, 0);
        result = Variant::longValue(int32_t(m_items.size()));
        return true;
    }
    return false;
}

bool MatchList::enumerate(std::vector<Variant>& items) {
    items.insert(items.end(), m_items.begin(), m_items.end());
    return true;
}

} // namespace vbs
