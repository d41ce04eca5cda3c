#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Little-endian reading and writing, independent of the host's byte order: every value
// this library exchanges with Battle.net is little-endian on the wire.
namespace bncs {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t loadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::uint16_t loadLe16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

inline void storeLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

inline void appendLe32(Bytes& out, std::uint32_t v) {
    std::uint8_t b[4];
    storeLe32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void append(Bytes& out, std::span<const std::uint8_t> bytes) {
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(at));
}

} // namespace bncs
