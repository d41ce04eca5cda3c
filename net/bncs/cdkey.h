#pragma once

#include "net/bncs/bytes.h"
#include "net/bncs/sha1.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bncs {

enum class KeyFormat {
    Digits13, // StarCraft: 13 decimal digits, the last one a check digit
    Chars16,  // Warcraft II, Diablo II: 16 characters with an 8-bit checksum
    Chars26,  // Warcraft III: 26 characters, no checksum
};

// One decoded CD-key: its product, public value and private value, and the key hash
// that the CD-key check message carries.
class CdKeyDecoder {
public:
    // A decoder for a text of one of the three key shapes (13 digits, or 16 or 26 letters
    // and digits); nothing for any other text. A key of the right shape whose check digit,
    // checksum or alphabet is wrong gives a decoder that is not valid.
    static std::optional<CdKeyDecoder> decode(std::string_view key);

    KeyFormat format() const { return m_format; }
    std::size_t length() const { return m_length; }
    bool isValid() const { return m_valid; }
    // 0 for a key that is not valid.
    std::uint32_t product() const { return m_product; }
    std::uint32_t val1() const { return m_val1; }
    // The 32-bit private value of 13- and 16-character keys; 0 for 26-character keys.
    std::uint32_t val2() const { return m_val2; }
    // The 10-byte private value of a 26-character key; empty for the other formats.
    const Bytes& longVal2() const { return m_longVal2; }

    // The 20-byte key hash for the two tokens of a logon; nothing for a key that is not
    // valid.
    std::optional<Digest> hash(std::uint32_t clientToken, std::uint32_t serverToken) const;

    // hash() kept in the decoder, for the two-step classic calls below.
    std::size_t calculateHash(std::uint32_t clientToken, std::uint32_t serverToken);
    const Bytes& lastHash() const { return m_lastHash; }

private:
    CdKeyDecoder(KeyFormat format, std::size_t length) : m_format(format), m_length(length) {}
    void decodeDigits13(std::string digits);
    void decodeChars16(std::string_view key);
    void decodeChars26(std::string_view key);

    KeyFormat m_format;
    std::size_t m_length;
    bool m_valid = false;
    std::uint32_t m_product = 0;
    std::uint32_t m_val1 = 0;
    std::uint32_t m_val2 = 0;
    Bytes m_longVal2;
    Bytes m_lastHash;
};

// The classic decoder calls. A decoder is a value; it needs no release call (the
// classic kd_free), and kd_create reports "cannot decode" as an empty optional (the
// classic -1).
bool kd_init();
std::optional<CdKeyDecoder> kd_create(std::string_view key);
int kd_isValid(const CdKeyDecoder& key);
std::uint32_t kd_product(const CdKeyDecoder& key);
std::uint32_t kd_val1(const CdKeyDecoder& key);
std::uint32_t kd_val2(const CdKeyDecoder& key);
// Bytes in the private value: 4, or 10 for 26-character keys.
int kd_val2Length(const CdKeyDecoder& key);
const Bytes& kd_longVal2(const CdKeyDecoder& key);
// Computes the hash for the tokens and keeps it in the decoder; returns its length in
// bytes (20), or 0 when the key is not valid.
std::size_t kd_calculateHash(CdKeyDecoder& key, std::uint32_t clientToken,
                             std::uint32_t serverToken);
// The hash of the last kd_calculateHash, as many bytes as that call returned.
Bytes kd_getHash(const CdKeyDecoder& key);

} // namespace bncs
