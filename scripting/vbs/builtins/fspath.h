#pragma once
// Paths as scripts write them, for the FileSystemObject family. Backslashes become
// slashes; a drive letter ("C:\bot\x.txt") names nothing on this system and raises
// "Device unavailable" (68) rather than being guessed onto some folder; relative
// paths are relative to the working folder, as on Windows.

#include <filesystem>
#include <string>
#include <string_view>

namespace vbs::fspath {

namespace fs = std::filesystem;

// Whether the text starts with a drive letter and a colon.
bool hasDrive(std::u16string_view path);

// The path a script's text names. Raises 5 for an empty path, 52 for one with a NUL
// character, 68 for a drive letter.
fs::path toHost(std::u16string_view path);

// Like toHost, but false instead of an error: for FileExists and friends.
bool tryHost(std::u16string_view path, fs::path& out);

// A host path as scripts see it (absolute, with '/').
std::u16string toScript(const fs::path& path);

// Whether name matches a pattern with '*' and '?'.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);
bool hasWildcard(std::u16string_view path);

// A file time as a Date serial in local time.
double dateOf(fs::file_time_type t);

// Raises the language's error for a failed filesystem call: 53 for a missing file (76
// when a folder was meant), 58 already exists, 70 permission denied, 76 path not found,
// 61 disk full, else 75 path/file access error.
[[noreturn]] void raiseFor(const std::error_code& ec, bool folder = false);

} // namespace vbs::fspath
