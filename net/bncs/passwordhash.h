#pragma once

#include "net/bncs/sha1.h"

#include <cstdint>
#include <string_view>

// The password hashes of the older (non-NLS) account logon and account creation.
namespace bncs {

// The password bytes as given: lower-casing them first is the caller's job.
Digest hashPassword(std::string_view password);

// The hash of client token, server token (both little-endian) and hashPassword().
Digest doubleHashPassword(std::string_view password, std::uint32_t clientToken,
                          std::uint32_t serverToken);

} // namespace bncs
