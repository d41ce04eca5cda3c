#include "scripting/vbs/builtins/regex.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/variant.h"

#include <cstddef>
#include <cstdint>

// A pattern and a text for the RegExp engine: the first byte holds the flags, the text
// up to the first line feed is the pattern, the rest the subject. Compiling may fail
// with a script error; nothing may crash, and a match must lie inside the subject.
// A search may take 200,000 steps here instead of the scripts' 20 million: a runaway
// pattern then ends its input in milliseconds, and the budget's end is reached (and
// tested) far more often.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    const bool ignoreCase = data[0] & 1, multiLine = data[0] & 2;
    const std::u16string all =
        vbs::fromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::size_t cut = all.find(u'\n');
    const std::u16string pattern = all.substr(0, cut);
    const std::u16string subject = cut == std::u16string::npos ? u"" : all.substr(cut + 1);
    try {
        vbs::Regex re(pattern, ignoreCase, multiLine);
        re.setMaxSteps(200'000);
        std::vector<std::size_t> caps;
        std::size_t from = 0;
        while (from <= subject.size() && re.search(subject, from, caps)) {
            if (caps[0] > caps[1] || caps[1] > subject.size())
                __builtin_trap();
            from = caps[1] > caps[0] ? caps[1] : caps[1] + 1;
        }
    } catch (const vbs::ScriptError&) {
    }
    return 0;
}
