#include "net/bncs/cdkey.h"

#include "net/bncs/w3keytable.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace bncs {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Position of an (upper-case) character in a key alphabet, or -1.
int alphabetIndex(std::string_view alphabet, char c) {
    const auto pos = alphabet.find(asciiUpper(c));
    return pos == std::string_view::npos ? -1 : int(pos);
}

std::uint32_t parseDigits(std::string_view text, unsigned base) {
    std::uint32_t value = 0;
    for (char c : text) {
        const unsigned digit = isAsciiDigit(c) ? unsigned(c - '0') : unsigned(c - 'A' + 10);
        value = value * base + digit;
    }
    return value;
}

// The digit-swapping step shared by the 13- and 16-character formats: digits 0-7 are
// mixed with successive 3-bit pieces of a fixed constant, 8 and 9 with the position's
// low bit, and hex letters stay as they are.
void transformDigits(std::string& chars) {
    std::uint32_t k = 0x13AC9741;
    for (int pos = int(chars.size()) - 1; pos >= 0; --pos) {
        const char c = chars[std::size_t(pos)];
        if (c <= '7') {
            chars[std::size_t(pos)] = char(c ^ (k & 7));
            k >>= 3;
        } else if (c <= '9') {
            chars[std::size_t(pos)] = char(c ^ (pos & 1));
        }
    }
}

constexpr std::string_view kAlphabet16 = "246789BCDEFGHJKMNPRTVWXZ";
constexpr std::string_view kAlphabet26 = "246789BCDEFGHJKMNPRTVWXYZ";

} // namespace

std::optional<CdKeyDecoder> CdKeyDecoder::decode(std::string_view key) {
    switch (key.size()) {
    case 13:
        if (!std::all_of(key.begin(), key.end(), isAsciiDigit)) return std::nullopt;
        {
            CdKeyDecoder decoder(KeyFormat::Digits13, key.size());
            decoder.decodeDigits13(std::string(key));
            return decoder;
        }
    case 16:
    case 26:
        if (!std::all_of(key.begin(), key.end(), isAsciiAlnum)) return std::nullopt;
        {
            CdKeyDecoder decoder(key.size() == 16 ? KeyFormat::Chars16 : KeyFormat::Chars26,
                                 key.size());
            if (key.size() == 16)
                decoder.decodeChars16(key);
            else
                decoder.decodeChars26(key);
            return decoder;
        }
    default:
        return std::nullopt;
    }
}

void CdKeyDecoder::decodeDigits13(std::string digits) {
    std::uint32_t acc = 3;
    for (int i = 0; i < 12; ++i)
        acc += std::uint32_t(digits[std::size_t(i)] - '0') ^ (2 * acc);
    if (acc % 10 != std::uint32_t(digits[12] - '0')) return;

    int pos = 11;
    for (int i = 194; i >= 7; i -= 17)
        std::swap(digits[std::size_t(pos--)], digits[std::size_t(i % 12)]);
    digits.resize(12);
    transformDigits(digits);

    const std::string_view d(digits);
    m_product = parseDigits(d.substr(0, 2), 10);
    m_val1 = parseDigits(d.substr(2, 7), 10);
    m_val2 = parseDigits(d.substr(9, 3), 10);
    m_valid = true;
}

void CdKeyDecoder::decodeChars16(std::string_view key) {
    // Characters outside the alphabet count as 0xFF, as the original decoder has it; such
    // a key passes only if the checksum happens to match, like any other typo.
    auto value = [](char c) {
        const int i = alphabetIndex(kAlphabet16, c);
        return i < 0 ? 0xFF : i;
    };
    static const char kHex[] = "0123456789ABCDEF";
    std::string chars(key);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < 16; i += 2) {
        int n = 24 * value(chars[i]) + value(chars[i + 1]);
        if (n >= 256) {
            n -= 256;
            checksum |= 1u << (i / 2);
        }
        chars[i] = kHex[(n >> 4) & 15];
        chars[i + 1] = kHex[n & 15];
    }
    std::uint32_t v = 3;
    for (char c : chars) {
        const std::uint32_t h =
            isAsciiDigit(c) ? std::uint32_t(c - '0') : std::uint32_t(c - 'A' + 10);
        v += h ^ (2 * v);
    }
    if ((v & 0xFF) != checksum) return;

    for (int j = 15; j >= 0; --j) {
        const int n = j > 8 ? j - 9 : j + 7;
        std::swap(chars[std::size_t(j)], chars[std::size_t(n)]);
    }
    transformDigits(chars);

    const std::string_view c(chars);
    m_product = parseDigits(c.substr(0, 2), 16);
    m_val1 = parseDigits(c.substr(2, 6), 16);
    m_val2 = parseDigits(c.substr(8, 8), 16);
    m_valid = true;
}

namespace {

// The 26-character key is a base-5 number of 52 digits, held in 128 bits as four words,
// most significant first.
struct Number128 {
    std::uint32_t w[4] = {};

    unsigned nibble(int k) const { return (w[3 - k / 8] >> (4 * (k % 8))) & 15; }
    void setNibble(int k, unsigned v) {
        std::uint32_t& word = w[3 - k / 8];
        const int shift = 4 * (k % 8);
        word = (word & ~(15u << shift)) | (std::uint32_t(v & 15) << shift);
    }
    bool bit(int k) const { return (w[3 - k / 32] >> (k % 32)) & 1; }
    void setBit(int k, bool v) {
        std::uint32_t& word = w[3 - k / 32];
        word = (word & ~(1u << (k % 32))) | (std::uint32_t(v) << (k % 32));
    }
};

} // namespace

void CdKeyDecoder::decodeChars26(std::string_view key) {
    // The original decoder accepts any letter or digit here and folds the ones outside
    // the alphabet into the number as -1; such a key is a typo, never a real key.
    int values[26];
    for (std::size_t i = 0; i < 26; ++i) {
        values[i] = alphabetIndex(kAlphabet26, key[i]);
        if (values[i] < 0) return;
    }

    int digits[52] = {};
    int b = 33;
    for (int value : values) {
        const int a = (b + 1973) % 52;
        b = (a + 1973) % 52;
        digits[a] = value / 5;
        digits[b] = value % 5;
    }

    // Multiply by 5 and add the next digit, word by word from the least significant.
    // The carry out of the addition is dropped, as the original does (it never happens
    // for digits below 5 in practice, but the result must agree either way).
    Number128 n;
    for (int index = 51; index >= 0; --index) {
        std::uint32_t carry = std::uint32_t(digits[index]);
        for (int wi = 3; wi >= 0; --wi) {
            const std::uint64_t product = std::uint64_t(n.w[wi]) * 5;
            n.w[wi] = std::uint32_t(product) + carry;
            carry = std::uint32_t(product >> 32);
        }
    }

    for (int r = 0; r < 30; ++r) {
        const std::uint8_t* t = kW3TranslateTable.data() + 464 - 16 * r;
        const int p = 29 - r;
        unsigned c = n.nibble(p);
        for (int j = 29; j >= 0; --j) {
            if (j != p) c = t[n.nibble(j) ^ t[c]];
        }
        n.setNibble(p, t[c]);
    }

    Number128 permuted = n;
    for (int e = 0; e < 120; ++e)
        permuted.setBit(e, n.bit((11 * e) % 120));

    const std::uint32_t* w = permuted.w;
    m_product = std::uint32_t(std::int32_t(w[0]) >> 10);
    m_val1 = (((w[0] & 0xFFFF) << 16) | (w[1] >> 16)) & 0x03FFFFFF;
    m_longVal2 = {std::uint8_t(w[1]), std::uint8_t(w[1] >> 8)};
    appendLe32(m_longVal2, w[2]);
    appendLe32(m_longVal2, w[3]);
    m_valid = true;
}

std::optional<Digest> CdKeyDecoder::hash(std::uint32_t clientToken,
                                         std::uint32_t serverToken) const {
    if (!m_valid) return std::nullopt;
    std::uint8_t input[26] = {};
    storeLe32(input, clientToken);
    storeLe32(input + 4, serverToken);
    storeLe32(input + 8, m_product);
    storeLe32(input + 12, m_val1);
    if (m_format == KeyFormat::Chars26) {
        std::copy(m_longVal2.begin(), m_longVal2.end(), input + 16);
        return sha1(std::span<const std::uint8_t>(input, 26));
    }
    storeLe32(input + 16, 0);
    storeLe32(input + 20, m_val2);
    return brokenSha1(std::span<const std::uint8_t>(input, 24));
}

std::size_t CdKeyDecoder::calculateHash(std::uint32_t clientToken, std::uint32_t serverToken) {
    const auto digest = hash(clientToken, serverToken);
    if (!digest) {
        m_lastHash.clear();
        return 0;
    }
    m_lastHash.assign(digest->begin(), digest->end());
    return m_lastHash.size();
}

bool kd_init() {
    return true;
}

std::optional<CdKeyDecoder> kd_create(std::string_view key) {
    return CdKeyDecoder::decode(key);
}

int kd_isValid(const CdKeyDecoder& key) {
    return key.isValid() ? 1 : 0;
}

std::uint32_t kd_product(const CdKeyDecoder& key) {
    return key.product();
}

std::uint32_t kd_val1(const CdKeyDecoder& key) {
    return key.val1();
}

std::uint32_t kd_val2(const CdKeyDecoder& key) {
    return key.val2();
}

int kd_val2Length(const CdKeyDecoder& key) {
    return key.format() == KeyFormat::Chars26 ? 10 : 4;
}

const Bytes& kd_longVal2(const CdKeyDecoder& key) {
    return key.longVal2();
}

std::size_t kd_calculateHash(CdKeyDecoder& key, std::uint32_t clientToken,
                             std::uint32_t serverToken) {
    return key.calculateHash(clientToken, serverToken);
}

Bytes kd_getHash(const CdKeyDecoder& key) {
    return key.lastHash();
}

} // namespace bncs
