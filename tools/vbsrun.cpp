// tarrow-vbs FILE [ARGS]: runs a VBScript file the way the Windows console script host
// does. WScript.Echo writes to standard output; a compile or run-time error is printed
// as FILE(line, column) with its number and message and ends the run with exit code 1;
// WScript.Quit's argument is the exit code. MsgBox and InputBox print their prompt;
// MsgBox answers with its default button, InputBox with its default text.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/engine.h"
#include "scripting/vbs/interpreter.h"
#include "scripting/vbs/wscript.h"
#include "scripting/vbshttp/httprequest.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the HTTP objects' network stack needs one
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s FILE [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Input Error: Can not find script file \"%s\".\n", path.c_str());
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    std::u16string source;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) { // UTF-16 LE, as Notepad saves "Unicode"
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            source.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        source = vbs::fromUtf8(bytes);
    }

    std::vector<std::u16string> args;
    for (int i = 2; i < argc; ++i)
        args.push_back(vbs::fromUtf8(argv[i]));

    vbs::Engine engine;
    engine.setTimeBudget(std::chrono::milliseconds(0)); // a console run may take its time
    auto* wscript =
        new vbs::WScriptObject(vbs::fromUtf8(path), args, [](std::u16string_view text, bool error) {
            const std::string out = vbs::toUtf8(text);
            std::fwrite(out.data(), 1, out.size(), error ? stderr : stdout);
        });
    vbs::Variant keep = vbs::Variant::object(wscript);
    engine.addObject(u"WScript", wscript);
    vbs::HostServices& host = engine.host();
    host.objectFactories.push_back(vbs::httpObjectFactory());
    wscript->setObjectMaker([&engine](std::u16string_view progId) {
        return vbs::builtins::createObject(engine.interpreter(), progId);
    });
    host.messageBox = [](std::u16string_view prompt, int32_t, std::u16string_view) {
        std::printf("%s\n", vbs::toUtf8(prompt).c_str());
        return 0;
    };
    host.inputBox = [](std::u16string_view prompt, std::u16string_view,
                       std::u16string_view defaultText) -> std::optional<std::u16string> {
        std::printf("%s\n", vbs::toUtf8(prompt).c_str());
        return std::u16string(defaultText);
    };
    const bool ok = engine.addCode(u"Global", source);
    std::fflush(stdout);
    if (ok) return 0;
    if (engine.stopped()) return wscript->exitCode();
    const vbs::ScriptError& e = engine.lastError();
    std::fprintf(stderr, "%s(%d, %d) %s %d: %s\n", path.c_str(), e.line, e.column,
                 vbs::toUtf8(e.source).c_str(), e.number, vbs::toUtf8(e.message()).c_str());
    return 1;
}
