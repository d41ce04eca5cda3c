#include "scripting/vbs/errobject.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/interpreter.h"

namespace vbs {

void ErrObject::set(const ScriptError& e) {
    m_number = e.number;
    m_description = e.description;
    m_source = e.source.empty() ? u"VBScript runtime error" : e.source;
    m_helpFile.clear();
    m_helpContext = 0;
}

void ErrObject::clear() {
    m_number = 0;
    m_description.clear();
    m_source.clear();
    m_helpFile.clear();
    m_helpContext = 0;
}

bool ErrObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                       Variant& result) {
    const bool write = kind == InvokeKind::Let;
    if (name.empty() || sameName(name, u"number")) {
        if (write) {
            m_number = toLong(args.back());
            return true;
        }
        result = Variant::longValue(m_number);
        return true;
    }
    if (sameName(name, u"description")) {
        if (write)
            m_description = toString(args.back());
        else
            result = Variant::string(m_description);
        return true;
    }
    if (sameName(name, u"source")) {
        if (write)
            m_source = toString(args.back());
        else
            result = Variant::string(m_source);
        return true;
    }
    if (sameName(name, u"helpfile")) {
        if (write)
            m_helpFile = toString(args.back());
        else
            result = Variant::string(m_helpFile);
        return true;
    }
    if (sameName(name, u"helpcontext")) {
        if (write)
            m_helpContext = toLong(args.back());
        else
            result = Variant::longValue(m_helpContext);
        return true;
    }
    if (write)
        return false;
    if (sameName(name, u"clear")) {
        clear();
        return true;
    }
    if (sameName(name, u"raise")) {
        if (args.empty())
            raise(err::ArgumentNotOptional);
        const auto given = [&](std::size_t i) {
            return i < args.size() && !(args[i].tag() == Variant::Tag::Error);
        };
        ScriptError e;
        e.number = toLong(args[0]);
        if (e.number == 0)
            raise(err::InvalidCall);
        e.source = given(1) ? toString(args[1]) : u"VBScript runtime error";
        e.description = given(2) ? toString(args[2]) : errorMessage(e.number);
        throw e;
    }
    return false;
}

bool ProcedureRef::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                          Variant& result) {
    if (!name.empty() || kind == InvokeKind::Let || kind == InvokeKind::Set)
        return false;
    result = m_interp->callProcedure(*m_proc, nullptr, args);
    return true;
}

} // namespace vbs
