// What the host supplies to scripts: MsgBox and InputBox answers, extra CreateObject
// factories, and switching the FileSystemObject off.
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/engine.h"

#include <gtest/gtest.h>

namespace {

using vbs::Variant;

class Thing final : public vbs::Object {
public:
    std::u16string typeName() const override { return u"Thing"; }
    bool invoke(std::u16string_view, vbs::InvokeKind, std::span<Variant>, Variant&) override {
        return false;
    }
};

// The value of expression, or "error N" when it fails.
std::string eval(vbs::Engine& engine, const char16_t* expression) {
    Variant v;
    if (!engine.eval(u"Global", expression, v))
        return "error " + std::to_string(engine.lastError().number);
    return vbs::toUtf8(vbs::toString(v));
}

TEST(HostServices, MessageBoxesGoToTheHost) {
    vbs::Engine engine;
    std::vector<std::string> shown;
    int answer = 0;
    engine.host().messageBox = [&](std::u16string_view prompt, int32_t buttons,
                                   std::u16string_view title) {
        shown.push_back(vbs::toUtf8(prompt) + "|" + std::to_string(buttons) + "|" +
                        vbs::toUtf8(title));
        return answer;
    };
    struct Case {
        int answer;
        const char16_t* call;
        const char* result;
        const char* shown;
    };
    const Case cases[] = {
        {0, u"MsgBox(\"Hi\")", "1", "Hi|0|VBScript"},
        {0, u"MsgBox(\"Sure?\", vbYesNo + vbDefaultButton2, \"Ask\")", "7", "Sure?|260|Ask"},
        {6, u"MsgBox(\"Sure?\", vbYesNo)", "6", "Sure?|4|VBScript"},
        {99, u"MsgBox(\"Odd answer\", vbRetryCancel)", "4", "Odd answer|5|VBScript"},
    };
    for (const Case& c : cases) {
        shown.clear();
        answer = c.answer;
        EXPECT_EQ(eval(engine, c.call), c.result) << vbs::toUtf8(c.call);
        EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << vbs::toUtf8(c.call);
    }

    std::optional<std::u16string> typed = u"typed";
    engine.host().inputBox = [&](std::u16string_view, std::u16string_view,
                                 std::u16string_view) { return typed; };
    EXPECT_EQ(eval(engine, u"InputBox(\"Name?\", \"T\", \"anon\")"), "typed");
    typed.reset(); // Cancel
    EXPECT_EQ(eval(engine, u"\"[\" & InputBox(\"Name?\", \"T\", \"anon\") & \"]\""), "[]");
}

TEST(HostServices, FactoriesAddObjectsAndTheFileSystemCanBeSwitchedOff) {
    vbs::Engine engine;
    std::vector<std::string> asked;
    engine.host().objectFactories.push_back([&](std::u16string_view progId) {
        asked.push_back(vbs::toUtf8(progId));
        return vbs::sameName(progId, u"Host.Thing") ? Variant::object(new Thing) : Variant();
    });
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"host.thing\"))"), "Thing");
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"Scripting.Dictionary\"))"), "Dictionary");
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"No.Such\"))"), "error 429");
    EXPECT_EQ(asked, (std::vector<std::string>{"host.thing", "Scripting.Dictionary", "No.Such"}));

    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"Scripting.FileSystemObject\"))"),
              "FileSystemObject");
    engine.host().fileSystem = false;
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"Scripting.FileSystemObject\"))"), "error 429");
    engine.reset(); // the host's settings outlive a reset
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"Scripting.FileSystemObject\"))"), "error 429");
    EXPECT_EQ(eval(engine, u"TypeName(CreateObject(\"Host.Thing\"))"), "Thing");
}

} // namespace
