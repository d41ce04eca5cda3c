#pragma once
// The host's view of the script engine: modules in creation order ("Global" first),
// named objects, adding code, running a procedure of a module, evaluating an
// expression, and the last error. Nothing here throws: every call that can fail
// returns false and leaves the error in lastError().

#include "scripting/vbs/errors.h"
#include "scripting/vbs/hostservices.h"
#include "scripting/vbs/variant.h"

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

class Interpreter;

class Engine {
public:
    // How long one call into the engine may run before it is stopped with error 3000.
    // Generous: a script doing real work never meets it; a script stuck in a loop
    // gives the program back after this long.
    static constexpr std::chrono::milliseconds kDefaultTimeBudget{10000};
    // Nesting of procedure calls before "Out of stack space" (28).
    static constexpr int kDefaultMaxCallDepth = 1000;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Drops all code, modules but an empty "Global", and all named objects.
    void reset();

    // Makes object reachable under name in every module; with globalMembers its
    // members are reachable without the object's name too.
    void addObject(std::u16string_view name, Object* object, bool globalMembers = false);

    std::vector<std::u16string> modules() const; // "Global" first, then in creation order
    bool hasModule(std::u16string_view name) const;
    void addModule(std::u16string_view name); // no-op when it exists

    // Compiles code into the module (created when missing) and runs its top-level
    // statements.
    bool addCode(std::u16string_view module, std::u16string_view code);

    // Runs a procedure of the module itself. Arguments go by reference: the
    // procedure may change them. A module without the procedure fails with 438.
    bool run(std::u16string_view module, std::u16string_view procedure,
             std::span<Variant> args = {}, Variant* result = nullptr);

    // Whether the module itself defines the procedure (a run of a missing one fails
    // with 438, as does a call of a missing member inside a procedure).
    bool hasProcedure(std::u16string_view module, std::u16string_view procedure);
    // Changes whenever code, modules or named objects are added or dropped: what a host
    // learnt from hasProcedure holds while this stays the same.
    uint32_t symbolGeneration() const;

    bool eval(std::u16string_view module, std::u16string_view expression, Variant& result);

    const ScriptError& lastError() const { return m_lastError; }
    void clearError() { m_lastError = ScriptError(); }
    // The last call ended because a host object asked to stop the script (WScript.Quit).
    bool stopped() const { return m_stopped; }

    void setTimeBudget(std::chrono::milliseconds budget); // 0: no limit
    void setMaxCallDepth(int depth);
    // Loop rounds, calls and resumed errors per call into the engine; 0: no limit.
    void setStepLimit(uint64_t steps);
    // Time the host spent outside script code during the running call (a sleep, a
    // download): the time budget is extended by it, so only running code counts.
    void creditTime(std::chrono::steady_clock::duration spent);

    // MsgBox and InputBox answers and extra CreateObject factories; kept by reset().
    HostServices& host();

    Interpreter& interpreter() { return *m_interp; }

private:
    template <typename F> bool guarded(F&& body);

    std::unique_ptr<Interpreter> m_interp;
    ScriptError m_lastError;
    bool m_stopped = false;
};

} // namespace vbs
