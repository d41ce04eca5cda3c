#pragma once
// The console script host's WScript object: Echo, Arguments, Quit, ScriptName,
// StdOut, StdErr. Used by the command-line runner and by the tests.

#include "scripting/vbs/variant.h"

#include <functional>
#include <string>
#include <vector>

namespace vbs {

class WScriptObject final : public Object {
public:
    using Output = std::function<void(std::u16string_view text, bool error)>;

    WScriptObject(std::u16string scriptPath, std::vector<std::u16string> arguments, Output output);

    std::u16string typeName() const override { return u"Object"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

    int exitCode() const { return m_exitCode; }

    // What WScript.CreateObject makes; by default the engine's own objects only. A host
    // with more (HostServices::objectFactories) passes builtins::createObject with its
    // interpreter.
    using ObjectMaker = std::function<Variant(std::u16string_view progId)>;
    void setObjectMaker(ObjectMaker make) { m_makeObject = std::move(make); }

private:
    std::u16string m_path;
    std::vector<std::u16string> m_arguments;
    Output m_output;
    int m_exitCode = 0;
    ObjectMaker m_makeObject;
    Variant m_argumentsObject;
    Variant m_stdOut, m_stdErr;
};

// The text Echo shows for a value: objects by their default value, Null as "Null".
std::u16string echoText(const Variant& v);

} // namespace vbs
