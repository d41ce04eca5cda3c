#include "scripting/vbs/engine.h"
#include "scripting/vbs/interpreter.h"

#include <cstddef>
#include <cstdint>

namespace {

// Stands in for WScript so that the seed programs run past their first line: every
// member exists and does nothing.
class Sink final : public vbs::Object {
public:
    std::u16string typeName() const override { return u"Object"; }
    bool invoke(std::u16string_view, vbs::InvokeKind, std::span<vbs::Variant>,
                vbs::Variant&) override {
        return true;
    }
};

} // namespace

// Arbitrary text as a script: compiling and running it must never crash, whatever it
// does. A step budget, a small call depth and small size limits keep every input short.
// Raising and catching an error is what costs here (the unwinding takes most of the time
// even without the sanitizers), so an error resumed by On Error Resume Next is a step
// like a loop round or a call. 1024 steps are enough to go round every kind of loop and
// call, and bound the inputs that raise an error at every step through 32 levels of
// recursion (each such step costs as much as a whole ordinary input).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vbs::Engine engine;
    engine.setTimeBudget(std::chrono::milliseconds(0));
    engine.setStepLimit(1024);
    engine.setMaxCallDepth(32);
    engine.interpreter().setMaxStringLength(1 << 16);
    engine.interpreter().setMaxArrayElements(1 << 14);
    engine.host().fileSystem = false; // random programs must not touch the disk
    auto* sink = new Sink;
    vbs::Variant keep = vbs::Variant::object(sink);
    engine.addObject(u"WScript", sink);
    const std::u16string source = vbs::fromUtf8(bytes);
    engine.addCode(u"fuzz", source);
    vbs::Variant result;
    engine.run(u"fuzz", u"Main");
    engine.eval(u"fuzz", source.substr(0, 64), result);
    engine.reset();
    return 0;
}
