#include "net/bncs/passwordhash.h"

#include "net/bncs/bytes.h"

namespace bncs {

Digest hashPassword(std::string_view password) {
    return brokenSha1(
        std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()));
}

Digest doubleHashPassword(std::string_view password, std::uint32_t clientToken,
                          std::uint32_t serverToken) {
    Bytes input;
    appendLe32(input, clientToken);
    appendLe32(input, serverToken);
    append(input, hashPassword(password));
    return brokenSha1(input);
}

} // namespace bncs
