#pragma once
// The Err object: the last run-time error, its Raise and Clear.

#include "scripting/vbs/errors.h"
#include "scripting/vbs/variant.h"

namespace vbs {

class ErrObject final : public Object {
public:
    std::u16string typeName() const override { return u"ErrObject"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

    void set(const ScriptError& e);
    void clear();
    int number() const { return m_number; }

private:
    int m_number = 0;
    std::u16string m_description;
    std::u16string m_source;
    std::u16string m_helpFile;
    int m_helpContext = 0;
};

// A procedure handed out by GetRef: calling the object (its default member) calls it.
struct Procedure;
class Interpreter;
class ProcedureRef final : public Object {
public:
    ProcedureRef(Interpreter& interp, const Procedure& proc) : m_interp(&interp), m_proc(&proc) {}
    std::u16string typeName() const override { return u"Object"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    Interpreter* m_interp;
    const Procedure* m_proc;
};

} // namespace vbs
