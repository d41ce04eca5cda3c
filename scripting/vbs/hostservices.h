#pragma once
// What the engine asks of the program it runs in: answers to MsgBox and InputBox, which
// have no dialog to show in a bot or a console, and objects CreateObject makes beyond
// the engine's own (the HTTP objects live outside this library, which has no network).

#include "scripting/vbs/variant.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

struct HostServices {
    // Shows a message; returns the button pressed (vbOK, vbYes, ...) or 0 for the
    // button the buttons argument makes the default.
    using MessageBox =
        std::function<int(std::u16string_view prompt, int32_t buttons, std::u16string_view title)>;
    // Asks for a line of text; nullopt stands for Cancel.
    using InputBox = std::function<std::optional<std::u16string>(
        std::u16string_view prompt, std::u16string_view title, std::u16string_view defaultText)>;
    // Makes the object a ProgID names, with a reference for the caller; Empty when the
    // factory does not know the ProgID.
    using ObjectFactory = std::function<Variant(std::u16string_view progId)>;

    MessageBox messageBox;
    InputBox inputBox;
    std::vector<ObjectFactory> objectFactories;
    // Whether CreateObject makes Scripting.FileSystemObject. Scripts run with the
    // owner's rights and normally may; a host running text of unknown origin (the
    // fuzzer) turns it off.
    bool fileSystem = true;
};

} // namespace vbs
