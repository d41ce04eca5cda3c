#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The classic version check: the server names an archive ("ver-IX86-3.mpq",
// "IX86ver3.mpq") and sends a formula such as
// "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B"; the client runs the
// formula over every 32-bit word of three game files and answers with C.
namespace bncs {

// The archive number: the digit just before the first '.' of the name (0 when that
// character is no digit), -1 when the name has no '.' or starts with it.
int extractMPQNumber(std::string_view archiveName);

// The hash seed that archive number `mpq` xors into A; nothing outside 0..7.
std::optional<std::uint32_t> mpqSeed(int mpq);

// A parsed formula: start values of A, B, C and up to four operations run for every
// word S of the files.
class RevisionFormula {
public:
    enum class Op : std::uint8_t { Add, Sub, Xor, Mul, Div };
    struct Step {
        std::uint8_t dest, left, right; // 0 A, 1 B, 2 C, 3 S
        Op op;
    };
    static constexpr std::size_t kMaxSteps = 4;

    // Nothing, with the reason in `error`, for a formula that the check cannot run: more
    // than four operations, an unknown variable or operator, a malformed token.
    static std::optional<RevisionFormula> parse(std::string_view text,
                                                std::string* error = nullptr);

    const std::array<std::uint32_t, 4>& initial() const { return m_initial; }
    std::span<const Step> steps() const { return {m_steps.data(), m_count}; }

private:
    std::array<std::uint32_t, 4> m_initial{};
    std::array<Step, kMaxSteps> m_steps{};
    std::size_t m_count = 0;
};

// Runs the formula over inputs in order, the state carrying over from one to the next;
// each input is padded to a multiple of 1024 bytes with the bytes FF, FE, FD, ...
class RevisionHasher {
public:
    RevisionHasher(const RevisionFormula& formula, std::uint32_t seed);

    // Whole input in memory.
    bool addBuffer(std::span<const std::uint8_t> data);
    // An input file read in pieces; false when it cannot be read or is empty.
    bool addFile(const std::string& path, std::string* error = nullptr);

    // C, the checksum; nothing after a division by zero.
    std::optional<std::uint32_t> checksum() const;

private:
    void runWords(const std::uint8_t* data, std::size_t bytes);
    static std::size_t padTo1024(std::uint8_t* data, std::size_t length);

    RevisionFormula m_formula;
    std::uint32_t m_vars[4];
    bool m_divisionByZero = false;
};

// The version check over files; nothing (with the reason in `error`) when the formula
// is refused, the archive number has no seed, or a file is missing, unreadable or empty.
std::optional<std::uint32_t> checkRevision(std::string_view formula,
                                           std::span<const std::string> files, int mpqNumber,
                                           std::string* error = nullptr);
std::optional<std::uint32_t> checkRevisionFlat(std::string_view formula, const std::string& file1,
                                               const std::string& file2, const std::string& file3,
                                               int mpqNumber, std::string* error = nullptr);

} // namespace bncs
