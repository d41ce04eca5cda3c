#include "core/inifile.h"

#include <cstddef>
#include <cstdint>

// Arbitrary bytes as an INI file: reading and rewriting must never crash, and a
// rewritten file must read back the value just written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument doc = IniDocument::fromBytes(bytes);
    (void)doc.value(QStringLiteral("Options"), QStringLiteral("FontSize"));
    doc.setValue(QStringLiteral("Options"), QStringLiteral("FontSize"), QStringLiteral("12"));
    const IniDocument again = IniDocument::fromBytes(doc.toBytes());
    if (again.value(QStringLiteral("Options"), QStringLiteral("FontSize")) != QLatin1String("12"))
        __builtin_trap();
    return 0;
}
