#pragma once

#include <array>
#include <cstdint>

namespace bncs {

// The 480-byte nibble translation table of the 26-character key decoding: thirty
// 16-entry permutations, used from the end backwards (round r uses bytes
// [464 - 16r, 480 - 16r)).
extern const std::array<std::uint8_t, 480> kW3TranslateTable;

} // namespace bncs
