#include "core/valueconversion.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueConversion, Booleans) {
    const struct {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"True", true}, {"false", false}, {"TRUE", true}, {" False ", false}, {"0", false},
        {"-1", true},   {"2", true},      {"0.4", true},  {"&H0", false},    {"yes", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToBoolean(c.text), c.expected);
    }
}

TEST(ValueConversion, WholeNumbersRoundHalvesToEvenAndRespectRanges) {
    const struct {
        const char* text;
        long long min, max;
        std::optional<long long> expected;
    } cases[] = {
        {"15", 0, 255, 15},        {"300", 0, 255, std::nullopt}, {"-1", 0, 255, std::nullopt},
        {"2.5", 0, 255, 2},        {"3.5", 0, 255, 4},            {"255.4", 0, 255, 255},
        {"255.5", 0, 255, std::nullopt},
        {" 12 ", -32768, 32767, 12}, {"1e3", -32768, 32767, 1000}, {"&H10", 0, 255, 16},
        {"&O17", 0, 255, 15},      {"12pt", 0, 255, std::nullopt}, {"abc", 0, 255, std::nullopt},
        {"-32768", -32768, 32767, -32768}, {"32768", -32768, 32767, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToWhole(c.text, c.min, c.max), c.expected);
    }
}

TEST(ValueConversion, LeadingNumberReadsAsValDoes) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12pt", 12}, {"  2.5 seconds", 2.5}, {"1 2 3", 123}, {"abc", 0},   {"", 0},
        {"-4x", -4},  {"&HFF", 255},          {"1e2", 100},   {"1e", 1},    {".5", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.expected);
    }
}

TEST(ValueConversion, DoubleTextUsesFifteenDigits) {
    EXPECT_EQ(doubleText(0), "0");
    EXPECT_EQ(doubleText(2.5), "2.5");
    EXPECT_EQ(doubleText(0.1 + 0.2), "0.3");
    EXPECT_EQ(doubleText(1e20), "1E+20");
}

} // namespace
