#pragma once
// The regular-expression engine behind RegExp: the JScript dialect (character classes,
// greedy and lazy quantifiers, groups, (?:), (?=), (?!), back references) compiled to a
// small program and run by a backtracking matcher whose backtrack stack is a vector,
// not the native stack, so a long input cannot overflow it. A step and a stack budget
// stop runaway patterns with "Out of stack space" (28) instead of hanging the bot.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

class Regex {
public:
    static constexpr std::size_t npos = std::size_t(-1);
    // Backtracking steps one search may take, and entries its backtrack stack may hold.
    static constexpr uint64_t kMaxSteps = 20'000'000;
    static constexpr std::size_t kMaxStack = 2'000'000; // 24 bytes each

    // Compiles; a bad pattern raises 5017..5021 (syntax, quantifier, ']', ')', range).
    Regex(std::u16string_view pattern, bool ignoreCase, bool multiLine);

    // A smaller step budget per search than kMaxSteps (for callers that must bound the
    // work per pattern more tightly, as a fuzzer does); never more than kMaxSteps.
    void setMaxSteps(uint64_t steps) { m_maxSteps = steps < kMaxSteps ? steps : kMaxSteps; }

    // Group count, without the whole match.
    int groups() const { return m_groups; }

    // Finds the first match starting at or after from. On success captures holds
    // 2 * (groups() + 1) positions (start, end), npos for groups that took no part.
    bool search(std::u16string_view text, std::size_t from,
                std::vector<std::size_t>& captures) const;

private:
    enum class Op : uint8_t {
        Char,  // a: the character
        Any,   // any character but a line feed
        Class, // a: class index
        Bol,
        Eol,
        WordBoundary,
        NotWordBoundary,
        Split,    // try a first, then b
        Jump,     // a
        Save,     // a: capture slot
        Mark,     // a: register; remembers the position at the start of a loop body
        Progress, // a: register; fails when the loop body matched nothing
        BackRef,  // a: group
        Look,     // a: end of the sub-program, b: 1 when negative
        Repeat,   // a single-character item (next instruction) repeated: a min, b max
        Match,
    };
    struct Inst {
        Op op;
        bool greedy = true;
        uint32_t a = 0;
        uint32_t b = 0;
    };
    struct Range {
        char16_t lo, hi;
    };
    struct CharClass {
        std::vector<Range> ranges;
        bool negated = false;
    };

    friend class RegexCompiler;
    friend class RegexMatcher;

    std::vector<Inst> m_program;
    std::vector<CharClass> m_classes;
    int m_groups = 0;
    int m_registers = 0;
    bool m_ignoreCase = false;
    bool m_multiLine = false;
    uint64_t m_maxSteps = kMaxSteps;
};

} // namespace vbs
