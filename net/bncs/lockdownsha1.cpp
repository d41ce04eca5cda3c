#include "net/bncs/lockdownsha1.h"

#include "net/bncs/bytes.h"

#include <algorithm>
#include <cstring>

namespace bncs {

namespace {

constexpr std::uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                            0xC3D2E1F0};

constexpr std::uint32_t rotl1(std::uint32_t v) {
    return (v << 1) | (v >> 31);
}

} // namespace

LockdownSha1::LockdownSha1() {
    std::copy(std::begin(kInitialState), std::end(kInitialState), m_state);
}

void LockdownSha1::compress(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int j = 0; j < 16; ++j)
        w[j] = loadLe32(block + 4 * j);
    for (int j = 16; j < 80; ++j)
        w[j] = rotl1(w[j - 3] ^ w[j - 8] ^ w[j - 14] ^ w[j - 16]);
    detail::sha1Rounds(m_state, w);
}

void LockdownSha1::update(std::span<const std::uint8_t> data) {
    m_length += data.size();
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    if (m_used > 0) {
        const std::size_t take = std::min(n, sizeof m_block - m_used);
        std::memcpy(m_block + m_used, p, take);
        m_used += take;
        p += take;
        n -= take;
        if (m_used < sizeof m_block) return;
        compress(m_block);
        m_used = 0;
    }
    for (; n >= sizeof m_block; p += sizeof m_block, n -= sizeof m_block)
        compress(p);
    if (n > 0) {
        std::memcpy(m_block, p, n);
        m_used = n;
    }
}

void LockdownSha1::updateZeros(std::uint64_t count) {
    static const std::uint8_t zeros[4096] = {};
    while (count > 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(count, sizeof zeros));
        update({zeros, n});
        count -= n;
    }
}

Digest LockdownSha1::finish() {
    const std::uint64_t bits = m_length * 8;
    m_block[m_used++] = 0x80;
    if (m_used > 56) {
        std::memset(m_block + m_used, 0, sizeof m_block - m_used);
        compress(m_block);
        m_used = 0;
    }
    std::memset(m_block + m_used, 0, 56 - m_used);
    storeLe32(m_block + 56, std::uint32_t(bits));
    storeLe32(m_block + 60, std::uint32_t(bits >> 32));
    compress(m_block);

    Digest out{};
    for (int i = 0; i < 5; ++i)
        storeLe32(out.data() + 4 * i, m_state[i]);
    *this = LockdownSha1();
    return out;
}

Digest lockdownSha1(std::span<const std::uint8_t> data) {
    LockdownSha1 sha;
    sha.update(data);
    return sha.finish();
}

} // namespace bncs
