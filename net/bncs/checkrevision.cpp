#include "net/bncs/checkrevision.h"

#include "net/bncs/bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bncs {

int extractMPQNumber(std::string_view archiveName) {
    const auto dot = archiveName.find('.');
    if (dot == std::string_view::npos || dot == 0) return -1;
    const char c = archiveName[dot - 1];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

std::optional<std::uint32_t> mpqSeed(int mpq) {
    static constexpr std::uint32_t kSeeds[8] = {0xE7F4CB62, 0xF6A14FFC, 0xAA5504AF, 0x871FCDC2,
                                                0x11BF6A18, 0xC57292E6, 0x7927D27E, 0x2FEC8733};
    if (mpq < 0 || mpq > 7) return std::nullopt;
    return kSeeds[mpq];
}

// Formula -----------------------------------------------------------------------------

namespace {

// A, B, C and S; D is accepted as another name of S, as the servers' own parser does.
std::optional<std::uint8_t> variableIndex(char c) {
    if (c == 'S') return 3;
    if (c >= 'A' && c <= 'D') return std::uint8_t(c - 'A');
    return std::nullopt;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Start values are read as 64-bit decimal numbers (optional sign) of which the low 32
// bits count; digits after the first non-digit are ignored.
std::uint32_t parseStartValue(std::string_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = value * 10 + std::uint64_t(text[i] - '0');
    return std::uint32_t(negative ? 0 - value : value);
}

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

} // namespace

std::optional<RevisionFormula> RevisionFormula::parse(std::string_view text, std::string* error) {
    RevisionFormula formula;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(start, end - start);
        start = end + 1;
        // Tokens without "=" in second place (the operation count) carry nothing.
        if (token.size() < 2 || token[1] != '=') continue;
        const auto dest = variableIndex(token[0]);
        if (!dest) {
            fail(error, "unknown variable in \"" + std::string(token) + "\"");
            return std::nullopt;
        }
        const std::string_view rest = token.substr(2);
        const bool isValue =
            !rest.empty() && (isDigit(rest[0]) || ((rest[0] == '-' || rest[0] == '+') &&
                                                   rest.size() > 1 && isDigit(rest[1])));
        if (isValue) {
            formula.m_initial[*dest] = parseStartValue(rest);
            continue;
        }
        if (rest.size() != 3) {
            fail(error, "malformed formula token \"" + std::string(token) + "\"");
            return std::nullopt;
        }
        const auto left = variableIndex(rest[0]);
        const auto right = variableIndex(rest[2]);
        if (!left || !right) {
            fail(error, "unknown variable in \"" + std::string(token) + "\"");
            return std::nullopt;
        }
        Op op;
        switch (rest[1]) {
        case '+':
            op = Op::Add;
            break;
        case '-':
            op = Op::Sub;
            break;
        case '^':
            op = Op::Xor;
            break;
        case '*':
            op = Op::Mul;
            break;
        case '/':
            op = Op::Div;
            break;
        default:
            fail(error, "unknown operator in \"" + std::string(token) + "\"");
            return std::nullopt;
        }
        if (formula.m_count == kMaxSteps) {
            fail(error, "more than four operations");
            return std::nullopt;
        }
        formula.m_steps[formula.m_count++] = Step{*dest, *left, *right, op};
    }
    return formula;
}

// Hashing -----------------------------------------------------------------------------

namespace {

constexpr std::size_t kChunk = 64 * 1024; // a multiple of 1024, so only the last piece pads

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

RevisionHasher::RevisionHasher(const RevisionFormula& formula, std::uint32_t seed)
    : m_formula(formula) {
    for (int i = 0; i < 4; ++i)
        m_vars[i] = formula.initial()[std::size_t(i)];
    m_vars[0] ^= seed;
}

std::size_t RevisionHasher::padTo1024(std::uint8_t* data, std::size_t length) {
    std::uint8_t pad = 0xFF;
    while (length % 1024 != 0)
        data[length++] = pad--;
    return length;
}

void RevisionHasher::runWords(const std::uint8_t* data, std::size_t bytes) {
    const auto steps = m_formula.steps();
    std::uint32_t v[4] = {m_vars[0], m_vars[1], m_vars[2], m_vars[3]};
    for (std::size_t off = 0; off + 4 <= bytes; off += 4) {
        v[3] = loadLe32(data + off);
        for (const auto& s : steps) {
            const std::uint32_t l = v[s.left], r = v[s.right];
            switch (s.op) {
            case RevisionFormula::Op::Add:
                v[s.dest] = l + r;
                break;
            case RevisionFormula::Op::Sub:
                v[s.dest] = l - r;
                break;
            case RevisionFormula::Op::Xor:
                v[s.dest] = l ^ r;
                break;
            case RevisionFormula::Op::Mul:
                v[s.dest] = l * r;
                break;
            case RevisionFormula::Op::Div:
                // Servers never send "/"; a zero divisor must not take the program down.
                if (r == 0) {
                    m_divisionByZero = true;
                    v[s.dest] = 0;
                } else {
                    v[s.dest] = l / r;
                }
                break;
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        m_vars[i] = v[i];
}

bool RevisionHasher::addBuffer(std::span<const std::uint8_t> data) {
    const std::size_t whole = data.size() - data.size() % 1024;
    runWords(data.data(), whole);
    if (whole != data.size()) {
        std::uint8_t tail[1024];
        std::memcpy(tail, data.data() + whole, data.size() - whole);
        runWords(tail, padTo1024(tail, data.size() - whole));
    }
    return true;
}

bool RevisionHasher::addFile(const std::string& path, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return fail(error, path + ": " + std::strerror(errno));
    // One spare kilobyte for the padding of the last piece.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk + 1024]);
    std::uint64_t total = 0;
    for (;;) {
        std::size_t got = 0;
        while (got < kChunk) {
            const std::size_t n = std::fread(buffer.get() + got, 1, kChunk - got, file.get());
            if (n == 0) break;
            got += n;
        }
        if (std::ferror(file.get())) return fail(error, path + ": read error");
        total += got;
        if (got < kChunk) {
            runWords(buffer.get(), padTo1024(buffer.get(), got));
            break;
        }
        runWords(buffer.get(), got);
    }
    if (total == 0) return fail(error, path + ": empty file");
    return true;
}

std::optional<std::uint32_t> RevisionHasher::checksum() const {
    if (m_divisionByZero) return std::nullopt;
    return m_vars[2];
}

std::optional<std::uint32_t> checkRevision(std::string_view formula,
                                           std::span<const std::string> files, int mpqNumber,
                                           std::string* error) {
    const auto parsed = RevisionFormula::parse(formula, error);
    if (!parsed) return std::nullopt;
    const auto seed = mpqSeed(mpqNumber);
    if (!seed) {
        fail(error, "no hash seed for archive number " + std::to_string(mpqNumber));
        return std::nullopt;
    }
    RevisionHasher hasher(*parsed, *seed);
    for (const std::string& path : files)
        if (!hasher.addFile(path, error)) return std::nullopt;
    const auto result = hasher.checksum();
    if (!result) fail(error, "division by zero in the formula");
    return result;
}

std::optional<std::uint32_t> checkRevisionFlat(std::string_view formula, const std::string& file1,
                                               const std::string& file2, const std::string& file3,
                                               int mpqNumber, std::string* error) {
    const std::string files[3] = {file1, file2, file3};
    return checkRevision(formula, files, mpqNumber, error);
}

} // namespace bncs
