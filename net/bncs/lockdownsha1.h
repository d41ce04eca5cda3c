#pragma once

#include "net/bncs/sha1.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace bncs {

// The SHA-1 variant of the lockdown version check. The rounds and the padding are those
// of SHA-1; what differs is the byte order: message words are read little-endian, the
// bit count at the end is a little-endian 64-bit number, and the result words are
// written little-endian. Inputs of any length, fed in pieces.
class LockdownSha1 {
public:
    LockdownSha1();

    void update(std::span<const std::uint8_t> data);
    // As many zero bytes, without a buffer of that size.
    void updateZeros(std::uint64_t count);
    // The digest; the object then starts over.
    Digest finish();

    std::uint64_t length() const { return m_length; }

private:
    void compress(const std::uint8_t* block);

    std::uint32_t m_state[5];
    std::uint8_t m_block[64];
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;
};

Digest lockdownSha1(std::span<const std::uint8_t> data);

} // namespace bncs
