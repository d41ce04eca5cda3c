#include "net/bncs/sha1.h"

#include "net/bncs/bytes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace bncs {

Digest sha1(std::span<const std::uint8_t> data) {
    Digest out{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != out.size())
        throw std::runtime_error("SHA-1 is not available from OpenSSL");
    return out;
}

Digest sha1(std::string_view text) {
    return sha1(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

constexpr std::uint32_t rotl(std::uint32_t v, unsigned n) {
    n &= 31;
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

} // namespace

void detail::sha1Rounds(std::uint32_t (&state)[5], const std::uint32_t (&w)[80]) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int j = 0; j < 80; ++j) {
        std::uint32_t f, k;
        if (j < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (j < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (j < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t t = rotl(a, 5) + f + e + w[j] + k;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

Digest brokenSha1(std::span<const std::uint8_t> data) {
    std::uint8_t block[64] = {};
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), sizeof block), block);

    std::uint32_t w[80];
    for (int j = 0; j < 16; ++j)
        w[j] = loadLe32(block + 4 * j);
    for (int j = 16; j < 80; ++j)
        w[j] = rotl(1, (w[j - 3] ^ w[j - 8] ^ w[j - 14] ^ w[j - 16]) % 32);

    std::uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    detail::sha1Rounds(state, w);
    Digest out{};
    for (int i = 0; i < 5; ++i)
        storeLe32(out.data() + 4 * i, state[i]);
    return out;
}

} // namespace bncs
