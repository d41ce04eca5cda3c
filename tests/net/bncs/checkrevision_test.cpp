#include "net/bncs/checkrevision.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace bncs;

namespace {

const char kFormula[] = "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = std::uint8_t(rng());
    return out;
}

std::optional<std::uint32_t> overBuffers(std::string_view formula,
                                         std::initializer_list<std::vector<std::uint8_t>> inputs) {
    const auto parsed = RevisionFormula::parse(formula);
    if (!parsed) return std::nullopt;
    RevisionHasher hasher(*parsed, *mpqSeed(0));
    for (const auto& input : inputs)
        hasher.addBuffer(input);
    return hasher.checksum();
}

} // namespace

TEST(RevisionFormula, RefusesWhatItCannotRun) {
    const struct {
        const char* formula;
        const char* why;
    } cases[] = {
        {"A=1 B=2 C=3 5 A=A^S B=B-C C=C^A A=A+B B=B+A", "five operations"},
        {"A=1 B=2 C=3 4 E=A^S", "unknown destination letter"},
        {"A=1 B=2 C=3 4 A=A^Q", "unknown operand letter"},
        {"a=1 b=2 c=3 4 a=a^s", "lower case"},
        {"A=1 B=2 C=3 4 A=A%S", "unknown operator"},
        {"A=1 B=2 C=3 4 A=AS", "operation too short"},
        {"A=1 B=2 C=3 4 A=A+S+B", "operation too long"},
        {"A=", "nothing after ="},
        {"Z=5", "unknown start letter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(RevisionFormula::parse(c.formula, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RevisionFormula, ReadsStartValuesAndOperations) {
    const auto f = RevisionFormula::parse("A=4294967297 B=-1 C=7 3 A=A+S C=C*D B=B/A");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->initial()[0], 1u) << "start values keep their low 32 bits";
    EXPECT_EQ(f->initial()[1], 0xFFFFFFFFu);
    EXPECT_EQ(f->initial()[2], 7u);
    ASSERT_EQ(f->steps().size(), 3u);
    EXPECT_EQ(f->steps()[1].right, 3) << "D names S";
    EXPECT_EQ(f->steps()[2].op, RevisionFormula::Op::Div);
}

TEST(RevisionHasher, PadsEachInputWithDescendingBytes) {
    // One byte becomes a full kilobyte: the byte, then FF FE ... wrapping past 00.
    const std::vector<std::uint8_t> one = {0x42};
    std::vector<std::uint8_t> padded = one;
    for (int i = 0; padded.size() < 1024; ++i)
        padded.push_back(std::uint8_t(0xFF - i));
    EXPECT_EQ(overBuffers(kFormula, {one}), overBuffers(kFormula, {padded}));
    EXPECT_NE(overBuffers(kFormula, {one}),
              overBuffers(kFormula, {std::vector<std::uint8_t>(1024, 0x42)}));
    // Padding belongs to each input, not to their concatenation.
    EXPECT_EQ(overBuffers(kFormula, {one, one}), overBuffers(kFormula, {padded, padded}));
}

TEST(CheckRevision, FilesGiveTheSameResultAsTheirBytes) {
    TempFolder dir;
    // Sizes around the reading piece (64 KiB) and the padding unit (1 KiB).
    const std::vector<std::uint8_t> a = randomBytes(65536 * 2 + 5, 1), b = randomBytes(65536, 2),
                                    c = randomBytes(1023, 3);
    const std::string files[] = {dir.write("a", a), dir.write("b", b), dir.write("c", c)};
    const auto fromFiles = checkRevision(kFormula, files, 0);
    ASSERT_TRUE(fromFiles);
    EXPECT_EQ(fromFiles, overBuffers(kFormula, {a, b, c}));
    EXPECT_EQ(checkRevisionFlat(kFormula, files[0], files[1], files[2], 0), fromFiles);
}

TEST(CheckRevision, FailsCleanlyOnBadFilesAndArchives) {
    TempFolder dir;
    const std::string good = dir.write("good", randomBytes(4000, 4));
    const std::string empty = dir.write("empty", {});
    std::filesystem::create_directory(dir.path("folder"));
    const struct {
        const char* why;
        std::string file3;
        int mpq;
        const char* formula;
    } cases[] = {
        {"missing file", dir.path("missing"), 0, kFormula},
        {"empty file", empty, 0, kFormula},
        {"a folder", dir.path("folder"), 0, kFormula},
        {"archive number 8", good, 8, kFormula},
        {"archive number -1", good, -1, kFormula},
        {"division by zero", good, 0, "A=1 B=0 C=0 4 A=A^S C=A/B"},
        {"bad formula", good, 0, "A=1 B=2 C=3 4 A=A?S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(checkRevisionFlat(c.formula, good, good, c.file3, c.mpq, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ExtractMpqNumber, TakesTheDigitBeforeTheFirstDot) {
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"ver-IX86-3.mpq", 3}, {"IX86ver7.mpq", 7},       {"lockdown-IX86-15.mpq", 5},
        {"IX86ver10.mpq", 0},  {"dir.d/IX86ver5.mpq", 0}, {"IX86ver7.mpq.bak", 7},
        {"IX86verX.mpq", 0},   {"noextension", -1},       {"", -1},
        {".mpq", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractMPQNumber(c.name), c.number) << c.name;
}
