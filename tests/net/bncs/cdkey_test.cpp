#include "net/bncs/cdkey.h"

#include <gtest/gtest.h>

#include <random>

using namespace bncs;

namespace {

const char kValid13[] = "0758087989729";
const char kValid16[] = "29NWCT26MFKBTCZC";
const char kValid26[] = "8WE6Z47ZC2KRPD8KKP28KBT8P8";

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(CdKey, TextsOfNoKeyShapeAreNotDecoded) {
    const char* const cases[] = {
        "",
        "075808798972",                     // 12 digits
        "07580879897291",                   // 14 digits
        "075808798972A",                    // 13 with a letter
        "29NW-CT26-MFKB-TCZC",              // dashes
        "29NWCT26MFKBTCZ ",                 // 16 with a blank
        "8WE6Z47ZC2KRPD8KKP28KBT8P",        // 25
        "8WE6Z47ZC2KRPD8KKP28KBT8P8X",      // 27
        "8WE6Z47ZC2KRPD8KKP28KBT8\xC3\x84", // 26 bytes, not all letters or digits
    };
    for (const char* key : cases) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(kd_create(key).has_value());
    }
}

TEST(CdKey, TwentySixCharacterKeysOutsideTheAlphabetAreNotValid) {
    // A, I, L, O, Q, S, U, 0, 1, 3, 5 are not key characters: a typo, not a key.
    for (char typo : std::string("AILOQSU01350")) {
        std::string key = kValid26;
        key[5] = typo;
        SCOPED_TRACE(key);
        auto decoder = kd_create(key);
        ASSERT_TRUE(decoder.has_value()) << "the key has the right shape";
        EXPECT_EQ(kd_isValid(*decoder), 0);
        EXPECT_EQ(kd_calculateHash(*decoder, 1, 2), 0u);
        EXPECT_TRUE(kd_getHash(*decoder).empty());
    }
}

TEST(CdKey, LowerCaseKeysDecodeAsUpperCase) {
    for (const char* key : {kValid16, kValid26}) {
        SCOPED_TRACE(key);
        auto upper = kd_create(key);
        auto low = kd_create(lower(key));
        ASSERT_TRUE(upper && low);
        ASSERT_EQ(kd_isValid(*low), 1);
        EXPECT_EQ(kd_product(*low), kd_product(*upper));
        EXPECT_EQ(kd_val1(*low), kd_val1(*upper));
        EXPECT_EQ(low->hash(7, 9), upper->hash(7, 9));
    }
}

TEST(CdKey, EveryThirteenDigitPrefixHasExactlyOneCheckDigit) {
    std::mt19937 rng(4242);
    for (int n = 0; n < 300; ++n) {
        std::string prefix;
        for (int i = 0; i < 12; ++i)
            prefix += char('0' + rng() % 10);
        int valid = 0;
        for (char check = '0'; check <= '9'; ++check) {
            auto decoder = kd_create(prefix + check);
            ASSERT_TRUE(decoder);
            valid += kd_isValid(*decoder);
        }
        EXPECT_EQ(valid, 1) << prefix;
    }
}

TEST(CdKey, HashDependsOnBothTokensAndKeepsTheFormatsLength) {
    for (const char* key : {kValid13, kValid16, kValid26}) {
        SCOPED_TRACE(key);
        auto decoder = kd_create(key);
        ASSERT_TRUE(decoder && decoder->isValid());
        EXPECT_EQ(decoder->length(), std::string(key).size());
        const auto base = decoder->hash(1, 2);
        EXPECT_NE(base, decoder->hash(3, 2));
        EXPECT_NE(base, decoder->hash(1, 3));
        EXPECT_EQ(kd_calculateHash(*decoder, 1, 2), 20u);
        EXPECT_EQ(kd_getHash(*decoder), Bytes(base->begin(), base->end()));
    }
}
