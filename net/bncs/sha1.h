#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bncs {

using Digest = std::array<std::uint8_t, 20>;

// Standard SHA-1 (RFC 3174), as the NLS logon and the 26-character key hash use it.
Digest sha1(std::span<const std::uint8_t> data);
Digest sha1(std::string_view text);

// Battle.net's own variant of SHA-1 (old password hashes, 13- and 16-character key
// hashes). It differs from SHA-1 in three ways that servers depend on: only the first
// 64 bytes of the input count and no padding or length is added, the message schedule
// rotates the constant 1 instead of the mixed word, and the result words are written
// little-endian.
Digest brokenSha1(std::span<const std::uint8_t> data);

namespace detail {
// The 80 rounds of SHA-1 over an expanded message schedule, added into `state`. The
// Battle.net variants share them and differ only in how they build the schedule.
void sha1Rounds(std::uint32_t (&state)[5], const std::uint32_t (&w)[80]);
} // namespace detail

} // namespace bncs
