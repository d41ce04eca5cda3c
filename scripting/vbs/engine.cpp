#include "scripting/vbs/engine.h"

#include "scripting/vbs/interpreter.h"

#include <new>

namespace vbs {

Engine::Engine() : m_interp(std::make_unique<Interpreter>()) {
    m_interp->setTimeBudget(kDefaultTimeBudget);
    m_interp->setMaxCallDepth(kDefaultMaxCallDepth);
}

Engine::~Engine() = default;

template <typename F> bool Engine::guarded(F&& body) {
    m_stopped = false;
    try {
        body();
        m_lastError = ScriptError();
        return true;
    } catch (const ScriptError& e) {
        m_lastError = e;
        if (m_lastError.source.empty())
            m_lastError.source = e.compile ? u"VBScript compilation error" : u"VBScript runtime error";
    } catch (const StopRequest&) {
        m_stopped = true;
        m_lastError = ScriptError();
    } catch (const std::bad_alloc&) {
        m_lastError = ScriptError();
        m_lastError.number = err::OutOfMemory;
        m_lastError.description = errorMessage(err::OutOfMemory);
        m_lastError.source = u"VBScript runtime error";
    }
    return false;
}

void Engine::reset() {
    m_interp->reset();
    m_lastError = ScriptError();
}

HostServices& Engine::host() { return m_interp->host(); }

void Engine::addObject(std::u16string_view name, Object* object, bool globalMembers) {
    m_interp->addNamedObject(name, object, globalMembers);
}

std::vector<std::u16string> Engine::modules() const {
    std::vector<std::u16string> names;
    for (const auto& m : m_interp->modules())
        names.push_back(m->name);
    return names;
}

bool Engine::hasModule(std::u16string_view name) const { return m_interp->findModule(name); }

void Engine::addModule(std::u16string_view name) { m_interp->createModule(name); }

bool Engine::addCode(std::u16string_view module, std::u16string_view code) {
    return guarded([&] { m_interp->addCode(m_interp->createModule(module), code); });
}

bool Engine::run(std::u16string_view module, std::u16string_view procedure,
                 std::span<Variant> args, Variant* result) {
    return guarded([&] {
        Module* m = m_interp->findModule(module);
        if (!m)
            raise(err::NoSuchMember, procedure);
        Variant r = m_interp->run(*m, procedure, args);
        if (result)
            *result = std::move(r);
    });
}

uint32_t Engine::symbolGeneration() const { return m_interp->symbolGeneration(); }

bool Engine::hasProcedure(std::u16string_view module, std::u16string_view procedure) {
    Module* m = m_interp->findModule(module);
    return m && m_interp->hasProcedure(*m, procedure);
}

bool Engine::eval(std::u16string_view module, std::u16string_view expression, Variant& result) {
    return guarded([&] { result = m_interp->evaluate(m_interp->createModule(module), expression); });
}

void Engine::setTimeBudget(std::chrono::milliseconds budget) { m_interp->setTimeBudget(budget); }

void Engine::creditTime(std::chrono::steady_clock::duration spent) { m_interp->creditTime(spent); }
void Engine::setMaxCallDepth(int depth) { m_interp->setMaxCallDepth(depth); }
void Engine::setStepLimit(uint64_t steps) { m_interp->setStepLimit(steps); }

} // namespace vbs
