/*
 * Lets a script drive the engine that is running it: Eval, ExecuteStatement, AddCode and Run all
 * work on the Global module and take their first argument as text. Returning false means no member
 * here took the call, while a failure in the engine is raised again in the calling script.
 */
#include "scripting/scriptcontrol.h"

#include "scripting/scriptinfo.h"
#include "scripting/scriptvalues.h"
#include "scripting/vbs/errors.h"

using vbs::Variant;

namespace {
// A failure inside the engine comes back to the calling script as its own error.
[[noreturn]] void passOn(vbs::Engine& engine) {
    const vbs::ScriptError e = engine.lastError();
    vbs::raiseCustom(e.number, e.message());
}
} // namespace

bool ScriptControl::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                           Variant& result) {
    vbs::Engine& engine = m_host.engine();
    auto need = [&](std::size_t min, std::size_t max) {
        if (args.size() < min || args.size() > max) vbs::raise(vbs::err::WrongArgCount);
    };
    const bool write = kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set;
    if (vbs::sameName(name, u"Language")) {
        // Assigning Language is accepted and changes nothing; reading it gives VBScript whatever
        // was assigned.
        if (!write) result = Variant::string(std::u16string(u"VBScript"));
        return true;
    }
    if (write) return false;
    if (vbs::sameName(name, u"Eval")) {
        need(1, 1);
        if (!engine.eval(u"Global", ScriptValues::text(args[0]).toStdU16String(), result))
            passOn(engine);
        return true;
    }
    if (vbs::sameName(name, u"ExecuteStatement") || vbs::sameName(name, u"AddCode")) {
        need(1, 1);
        if (!engine.addCode(u"Global", ScriptValues::text(args[0]).toStdU16String()))
            passOn(engine);
        return true;
    }
    if (vbs::sameName(name, u"Run")) {
        need(1, 64);
        // need(1, 64) makes begin() + 1 valid here: for the arguments ("Add", 2, 3) the procedure
        // is Add and rest is (2, 3).
        std::vector<Variant> rest(args.begin() + 1, args.end());
        if (!engine.run(u"Global", ScriptValues::text(args[0]).toStdU16String(), rest, &result))
            passOn(engine);
        return true;
    }
    return false;
}
