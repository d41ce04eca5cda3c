#pragma once

#include <cstdint>

// Chat colours as 0xRRGGBB. The common roles of the chat view:
using Rgb = std::uint32_t;

namespace Color {
constexpr Rgb Silver = 0xC0C0C0;  // status lines
constexpr Rgb Orange = 0xFF8000;  // problems and errors
constexpr Rgb Red = 0xFF0000;     // failures
constexpr Rgb Yellow = 0xFFFF00;  // notices
constexpr Rgb Green = 0x00FF00;   // successes
constexpr Rgb Cyan = 0x00FFFF;    // progress
constexpr Rgb Magenta = 0xFF00FF; // names
constexpr Rgb White = 0xFFFFFF;   // chat text
constexpr Rgb LightGreen = 0x80FF80; // invitations
} // namespace Color
