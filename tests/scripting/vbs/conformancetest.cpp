// Runs every program under conformance/ and compares what it prints, and the error it
// ends with, against the expectations written beside the code:
//
//   WScript.Echo 2 + 3 * 4      ' expect: 14
//   x = 1 \ 0                   ' expect runtime error 11: Division by zero
//   If x Then y                 ' expect compile error 1025: Expected end of statement
//
// An error expectation also fixes the line the error is reported on.
#include "scripting/vbs/engine.h"
#include "scripting/vbs/wscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Expectations {
    std::vector<std::string> output;
    bool expectError = false;
    bool compile = false;
    int number = 0;
    std::string message;
    int line = 0;
};

Expectations readExpectations(const std::string& source) {
    static const std::regex kOutput(R"(' expect: ?(.*)$)");
    static const std::regex kError(R"(' expect (runtime|compile) error (-?\d+): (.*)$)");
    Expectations ex;
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (std::regex_search(line, m, kError)) {
            ex.expectError = true;
            ex.compile = m[1] == "compile";
            ex.number = std::stoi(m[2]);
            ex.message = m[3];
            ex.line = number;
        } else if (std::regex_search(line, m, kOutput)) {
            ex.output.push_back(m[1]);
        }
    }
    return ex;
}

std::vector<std::string> programs() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(VBS_CONFORMANCE_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".vbs")
            files.push_back(fs::relative(entry.path(), VBS_CONFORMANCE_DIR).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class Conformance : public testing::TestWithParam<std::string> {};

TEST_P(Conformance, MatchesExpectations) {
    const fs::path path = fs::path(VBS_CONFORMANCE_DIR) / GetParam();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();
    const Expectations ex = readExpectations(source);
    ASSERT_TRUE(ex.expectError || !ex.output.empty()) << "no expectations in " << path;

    std::string printed;
    vbs::Engine engine;
    auto* wscript = new vbs::WScriptObject(
        vbs::fromUtf8(path.string()), {u"first", u"second arg"},
        [&](std::u16string_view text, bool) { printed += vbs::toUtf8(text); });
    vbs::Variant keep = vbs::Variant::object(wscript);
    engine.addObject(u"WScript", wscript);
    const bool ok = engine.addCode(u"Global", vbs::fromUtf8(source));
    const bool stopped = engine.stopped();
    const vbs::ScriptError e = engine.lastError();
    engine.reset(); // the end of the script: objects still held are terminated

    std::vector<std::string> lines;
    std::istringstream out(printed);
    for (std::string l; std::getline(out, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, ex.output);

    if (!ex.expectError) {
        EXPECT_TRUE(ok || stopped) << "unexpected error " << e.number << " "
                                   << vbs::toUtf8(e.description) << " on line " << e.line;
        return;
    }
    ASSERT_FALSE(ok) << "expected error " << ex.number;
    EXPECT_EQ(e.number, ex.number) << vbs::toUtf8(e.description);
    EXPECT_EQ(vbs::toUtf8(e.description), ex.message);
    EXPECT_EQ(e.compile, ex.compile);
    EXPECT_EQ(e.line, ex.line);
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, Conformance, testing::ValuesIn(programs()), testName);

} // namespace
