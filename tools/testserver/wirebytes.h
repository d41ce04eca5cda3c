#pragma once

#include <QByteArray>

#include <cstdint>

// Little-endian DWORDs as the test servers write and read them on the wire.
namespace testserver {

inline void appendDword(QByteArray& bytes, std::uint32_t value) {
    const char b[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                       char(value >> 24)};
    bytes.append(b, 4);
}

inline QByteArray dword(std::uint32_t value) {
    QByteArray b;
    appendDword(b, value);
    return b;
}

// 0 when the four bytes at `at` are not all there.
inline std::uint32_t readDword(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes.at(at + i));
    return v;
}

} // namespace testserver
