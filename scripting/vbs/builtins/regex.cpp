#include "scripting/vbs/builtins/regex.h"

#include "scripting/vbs/builtins/support.h"
#include "scripting/vbs/errors.h"

#include <algorithm>
#include <memory>

namespace vbs {

using builtins::lowerChar;
using builtins::upperChar;

namespace {

constexpr int kSyntax = 5017;
constexpr int kUnexpectedQuantifier = 5018;
constexpr int kExpectedBracket = 5019;
constexpr int kExpectedParen = 5020;
constexpr int kInvalidRange = 5021;

constexpr uint32_t kUnbounded = UINT32_MAX;
constexpr int kMaxNesting = 200;             // groups inside groups
constexpr std::size_t kMaxProgram = 500'000; // instructions after expanding {n,m}

bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

// Parsing ------------------------------------------------------------------------------
// The pattern becomes a small tree first: quantifiers are easier to expand from a tree
// than from half-emitted code.

struct RegexNode {
    enum class Kind : uint8_t {
        Empty,
        Char,
        Any,
        Class,
        Bol,
        Eol,
        WordBoundary,
        NotWordBoundary,
        Group,
        NonCapture,
        Look,
        BackRef,
        Concat,
        Alternation,
        Repeat,
    };
    Kind kind = Kind::Empty;
    char16_t ch = 0;
    int index = 0;         // class, group or back-reference number
    bool negative = false; // (?! )
    bool greedy = true;
    uint32_t min = 0, max = 0;
    std::vector<std::unique_ptr<RegexNode>> children;
};
using NodePtr = std::unique_ptr<RegexNode>;

class RegexCompiler {
public:
    RegexCompiler(Regex& re, std::u16string_view pattern) : m_re(re), m_p(pattern) {
        m_totalGroups = countGroups();
    }

    void compile() {
        NodePtr root = parseAlternation(0);
        if (m_i < m_p.size()) // only a stray ')' stops the top level early
            raise(kSyntax);
        m_re.m_groups = m_groupCount;
        emit(Regex::Op::Save, 0);
        generate(*root);
        emit(Regex::Op::Save, 1);
        emit(Regex::Op::Match);
    }

private:
    using Kind = RegexNode::Kind;
    using Op = Regex::Op;

    // Capturing groups in the whole pattern, so that \12 can tell a back reference
    // from an octal escape before the group is reached.
    int countGroups() const {
        int n = 0;
        bool inClass = false;
        for (std::size_t i = 0; i < m_p.size(); ++i) {
            const char16_t c = m_p[i];
            if (c == u'\\')
                ++i;
            else if (inClass)
                inClass = c != u']';
            else if (c == u'[')
                inClass = true;
            else if (c == u'(' && (i + 1 >= m_p.size() || m_p[i + 1] != u'?'))
                ++n;
        }
        return n;
    }

    bool atEnd() const { return m_i >= m_p.size(); }
    char16_t peek() const { return m_p[m_i]; }

    static NodePtr node(Kind k) {
        auto n = std::make_unique<RegexNode>();
        n->kind = k;
        return n;
    }

    NodePtr parseAlternation(int depth) {
        if (depth > kMaxNesting) raise(err::OutOfStack);
        NodePtr first = parseConcat(depth);
        if (atEnd() || peek() != u'|') return first;
        NodePtr alt = node(Kind::Alternation);
        alt->children.push_back(std::move(first));
        while (!atEnd() && peek() == u'|') {
            ++m_i;
            alt->children.push_back(parseConcat(depth));
        }
        return alt;
    }

    NodePtr parseConcat(int depth) {
        NodePtr seq = node(Kind::Concat);
        while (!atEnd() && peek() != u'|' && peek() != u')')
            seq->children.push_back(parseQuantified(depth));
        return seq;
    }

    // {n}, {n,} or {n,m} at m_i; false (m_i unchanged) when the brace is a plain character.
    bool parseBraces(uint32_t& min, uint32_t& max) {
        std::size_t j = m_i + 1;
        auto number = [&](uint32_t& out) {
            const std::size_t start = j;
            uint64_t v = 0;
            while (j < m_p.size() && m_p[j] >= u'0' && m_p[j] <= u'9') {
                v = std::min<uint64_t>(v * 10 + (m_p[j] - u'0'), kUnbounded - 1);
                ++j;
            }
            out = uint32_t(v);
            return j > start;
        };
        if (!number(min)) return false;
        max = min;
        if (j < m_p.size() && m_p[j] == u',') {
            ++j;
            if (!number(max)) max = kUnbounded;
        }
        if (j >= m_p.size() || m_p[j] != u'}') return false;
        m_i = j + 1;
        return true;
    }

    bool quantifierAhead() {
        if (atEnd()) return false;
        const char16_t c = peek();
        if (c == u'*' || c == u'+' || c == u'?') return true;
        if (c != u'{') return false;
        const std::size_t save = m_i;
        uint32_t a, b;
        const bool q = parseBraces(a, b);
        m_i = save;
        return q;
    }

    NodePtr parseQuantified(int depth) {
        NodePtr atom = parseAtom(depth);
        if (!quantifierAhead()) return atom;
        switch (atom->kind) {
        case Kind::Bol:
        case Kind::Eol:
        case Kind::WordBoundary:
        case Kind::NotWordBoundary:
            raise(kUnexpectedQuantifier);
        default:
            break;
        }
        uint32_t min = 0, max = kUnbounded;
        const char16_t c = peek();
        if (c == u'{') {
            parseBraces(min, max);
            if (max < min) raise(kSyntax);
        } else {
            ++m_i;
            if (c == u'+')
                min = 1;
            else if (c == u'?')
                max = 1;
        }
        NodePtr rep = node(Kind::Repeat);
        rep->min = min;
        rep->max = max;
        if (!atEnd() && peek() == u'?') {
            rep->greedy = false;
            ++m_i;
        }
        if (quantifierAhead()) raise(kUnexpectedQuantifier);
        rep->children.push_back(std::move(atom));
        return rep;
    }

    NodePtr parseAtom(int depth) {
        const char16_t c = m_p[m_i++];
        switch (c) {
        case u'^':
            return node(Kind::Bol);
        case u'$':
            return node(Kind::Eol);
        case u'.':
            return node(Kind::Any);
        case u'*':
        case u'+':
        case u'?':
            raise(kUnexpectedQuantifier);
        case u'{': {
            --m_i;
            uint32_t a, b;
            if (parseBraces(a, b)) raise(kUnexpectedQuantifier);
            ++m_i;
            return literal(c);
        }
        case u'[':
            return parseClass();
        case u'\\':
            return parseEscape();
        case u'(': {
            NodePtr g;
            if (m_i + 1 < m_p.size() && peek() == u'?') {
                const char16_t kind = m_p[m_i + 1];
                if (kind == u':') {
                    g = node(Kind::NonCapture);
                } else if (kind == u'=' || kind == u'!') {
                    g = node(Kind::Look);
                    g->negative = kind == u'!';
                } else {
                    raise(kSyntax);
                }
                m_i += 2;
            } else {
                g = node(Kind::Group);
                g->index = ++m_groupCount;
            }
            g->children.push_back(parseAlternation(depth + 1));
            if (atEnd() || peek() != u')') raise(kExpectedParen);
            ++m_i;
            return g;
        }
        default:
            return literal(c);
        }
    }

    static NodePtr literal(char16_t c) {
        NodePtr n = node(Kind::Char);
        n->ch = c;
        return n;
    }

    NodePtr classNode(Regex::CharClass cls) {
        NodePtr n = node(Kind::Class);
        n->index = int(m_re.m_classes.size());
        m_re.m_classes.push_back(std::move(cls));
        return n;
    }

    // The ranges of \d, \w, \s (upper case: the complement).
    static std::vector<Regex::Range> escapeRanges(char16_t e) {
        std::vector<Regex::Range> r;
        switch (lowerChar(e)) {
        case u'd':
            r = {{u'0', u'9'}};
            break;
        case u'w':
            r = {{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
            break;
        case u's':
            r = {{u'\t', u'\r'},   {u' ', u' '},     {0xA0, 0xA0},     {0x1680, 0x1680},
                 {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F},
                 {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
            break;
        default:
            return r;
        }
        if (e >= u'A' && e <= u'Z') { // complement of sorted, disjoint ranges
            std::vector<Regex::Range> c;
            char32_t next = 0;
            for (const auto& x : r) {
                if (x.lo > next) c.push_back({char16_t(next), char16_t(x.lo - 1)});
                next = char32_t(x.hi) + 1;
            }
            if (next <= 0xFFFF) c.push_back({char16_t(next), 0xFFFF});
            r = std::move(c);
        }
        return r;
    }

    static bool isClassEscape(char16_t c) {
        return c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S';
    }

    // A character escape (no class escapes, no back references): \n, \x41, \u0041, \cA,
    // octal, or the character itself. m_i is just past the backslash.
    char16_t characterEscape(bool inClass) {
        const char16_t c = m_p[m_i++];
        switch (c) {
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'f':
            return u'\f';
        case u'v':
            return u'\v';
        case u'b':
            if (inClass) return u'\b';
            break;
        case u'x':
        case u'u': {
            const std::size_t digits = c == u'x' ? 2 : 4;
            if (m_i + digits <= m_p.size()) {
                int v = 0;
                std::size_t k = 0;
                for (; k < digits && hexValue(m_p[m_i + k]) >= 0; ++k)
                    v = v * 16 + hexValue(m_p[m_i + k]);
                if (k == digits) {
                    m_i += digits;
                    return char16_t(v);
                }
            }
            return c;
        }
        case u'c':
            if (!atEnd() &&
                ((peek() >= u'a' && peek() <= u'z') || (peek() >= u'A' && peek() <= u'Z')))
                return char16_t(m_p[m_i++] % 32);
            --m_i;
            return u'\\';
        default:
            break;
        }
        if (c >= u'0' && c <= u'7') { // octal, up to three digits and at most 0377
            int v = c - u'0';
            for (int k = 0; k < 2 && !atEnd() && peek() >= u'0' && peek() <= u'7' &&
                            v * 8 + (peek() - u'0') <= 0377;
                 ++k)
                v = v * 8 + (m_p[m_i++] - u'0');
            return char16_t(v);
        }
        return c;
    }

    NodePtr parseEscape() {
        if (atEnd()) raise(kSyntax);
        const char16_t c = peek();
        if (isClassEscape(c)) {
            ++m_i;
            Regex::CharClass cls;
            cls.ranges = escapeRanges(c);
            return classNode(std::move(cls));
        }
        if (c == u'b' || c == u'B') {
            ++m_i;
            return node(c == u'b' ? Kind::WordBoundary : Kind::NotWordBoundary);
        }
        if (c >= u'1' && c <= u'9') { // a back reference when there is such a group
            std::size_t j = m_i;
            int v = 0;
            while (j < m_p.size() && m_p[j] >= u'0' && m_p[j] <= u'9' && v <= m_totalGroups)
                v = v * 10 + (m_p[j++] - u'0');
            if (v <= m_totalGroups) {
                m_i = j;
                NodePtr n = node(Kind::BackRef);
                n->index = v;
                return n;
            }
            if (c >= u'8') { // \8, \9 without such groups: the digit itself
                ++m_i;
                return literal(c);
            }
        }
        return literal(characterEscape(false));
    }

    NodePtr parseClass() {
        Regex::CharClass cls;
        if (!atEnd() && peek() == u'^') {
            cls.negated = true;
            ++m_i;
        }
        // One class member: a character (returns true) or a class escape (added directly).
        auto member = [&](char16_t& out) {
            const char16_t c = m_p[m_i++];
            if (c != u'\\') {
                out = c;
                return true;
            }
            if (atEnd()) raise(kExpectedBracket);
            if (isClassEscape(peek())) {
                const auto r = escapeRanges(m_p[m_i++]);
                cls.ranges.insert(cls.ranges.end(), r.begin(), r.end());
                return false;
            }
            out = characterEscape(true);
            return true;
        };
        while (true) {
            if (atEnd()) raise(kExpectedBracket);
            if (peek() == u']') {
                ++m_i;
                break;
            }
            char16_t lo;
            if (!member(lo)) continue;
            if (m_i + 1 < m_p.size() && peek() == u'-' && m_p[m_i + 1] != u']') {
                ++m_i;
                char16_t hi;
                if (!member(hi)) { // [a-\d]: the '-' is a plain character
                    cls.ranges.push_back({lo, lo});
                    cls.ranges.push_back({u'-', u'-'});
                    continue;
                }
                if (hi < lo) raise(kInvalidRange);
                cls.ranges.push_back({lo, hi});
            } else {
                cls.ranges.push_back({lo, lo});
            }
        }
        return classNode(std::move(cls));
    }

    // Code generation ----------------------------------------------------------------

    std::size_t emit(Op op, uint32_t a = 0, uint32_t b = 0, bool greedy = true) {
        if (m_re.m_program.size() >= kMaxProgram) raise(err::OutOfMemory);
        m_re.m_program.push_back({op, greedy, a, b});
        return m_re.m_program.size() - 1;
    }
    uint32_t here() const { return uint32_t(m_re.m_program.size()); }

    static bool singleCharacter(const RegexNode& n) {
        return n.kind == Kind::Char || n.kind == Kind::Any || n.kind == Kind::Class;
    }

    void generate(const RegexNode& n) {
        switch (n.kind) {
        case Kind::Empty:
            break;
        case Kind::Char:
            emit(Op::Char, m_re.m_ignoreCase ? lowerChar(n.ch) : n.ch);
            break;
        case Kind::Any:
            emit(Op::Any);
            break;
        case Kind::Class:
            emit(Op::Class, uint32_t(n.index));
            break;
        case Kind::Bol:
            emit(Op::Bol);
            break;
        case Kind::Eol:
            emit(Op::Eol);
            break;
        case Kind::WordBoundary:
            emit(Op::WordBoundary);
            break;
        case Kind::NotWordBoundary:
            emit(Op::NotWordBoundary);
            break;
        case Kind::BackRef:
            emit(Op::BackRef, uint32_t(n.index));
            break;
        case Kind::Concat:
            for (const auto& c : n.children)
                generate(*c);
            break;
        case Kind::NonCapture:
            generate(*n.children[0]);
            break;
        case Kind::Group:
            emit(Op::Save, uint32_t(2 * n.index));
            generate(*n.children[0]);
            emit(Op::Save, uint32_t(2 * n.index + 1));
            break;
        case Kind::Look: {
            const std::size_t look = emit(Op::Look, 0, n.negative ? 1 : 0);
            generate(*n.children[0]);
            emit(Op::Match);
            m_re.m_program[look].a = here();
            break;
        }
        case Kind::Alternation: {
            std::vector<std::size_t> jumps;
            for (std::size_t k = 0; k < n.children.size(); ++k) {
                std::size_t split = 0;
                const bool last = k + 1 == n.children.size();
                if (!last) split = emit(Op::Split, here() + 1);
                generate(*n.children[k]);
                if (!last) {
                    jumps.push_back(emit(Op::Jump));
                    m_re.m_program[split].b = here();
                }
            }
            for (std::size_t j : jumps)
                m_re.m_program[j].a = here();
            break;
        }
        case Kind::Repeat:
            generateRepeat(n);
            break;
        }
    }

    // Split in the order the quantifier prefers: the body first when greedy.
    std::size_t emitChoice(bool greedy) { return emit(Op::Split, 0, 0, greedy); }
    void patchChoice(std::size_t split, uint32_t body, uint32_t skip) {
        auto& in = m_re.m_program[split];
        in.a = in.greedy ? body : skip;
        in.b = in.greedy ? skip : body;
    }

    void generateRepeat(const RegexNode& n) {
        const RegexNode& body = *n.children[0];
        if (singleCharacter(body)) {
            emit(Op::Repeat, n.min, n.max, n.greedy);
            generate(body);
            return;
        }
        for (uint32_t k = 0; k < n.min; ++k)
            generate(body);
        if (n.max == kUnbounded) {
            const uint32_t reg = uint32_t(m_re.m_registers++);
            const std::size_t loop = emitChoice(n.greedy);
            const uint32_t start = here();
            emit(Op::Mark, reg);
            generate(body);
            emit(Op::Progress, reg);
            emit(Op::Jump, uint32_t(loop));
            patchChoice(loop, start, here());
            return;
        }
        std::vector<std::size_t> splits;
        for (uint32_t k = n.min; k < n.max; ++k) {
            splits.push_back(emitChoice(n.greedy));
            m_re.m_program[splits.back()].a = here(); // body start, fixed below
            generate(body);
        }
        for (std::size_t s : splits)
            patchChoice(s, m_re.m_program[s].a, here());
    }

    Regex& m_re;
    std::u16string_view m_p;
    std::size_t m_i = 0;
    int m_groupCount = 0;
    int m_totalGroups = 0;
};

Regex::Regex(std::u16string_view pattern, bool ignoreCase, bool multiLine)
    : m_ignoreCase(ignoreCase), m_multiLine(multiLine) {
    RegexCompiler(*this, pattern).compile();
}

// Matching -----------------------------------------------------------------------------
// A backtracking machine. Every choice point and every register change is pushed on a
// vector; failing pops until a choice point is found, undoing register changes on the
// way. Lookaheads run a nested machine (their nesting is bounded by the pattern).

class RegexMatcher {
public:
    RegexMatcher(const Regex& re, std::u16string_view text) : m_re(re), m_text(text) {}

    // Runs from pc at pos with the registers regs; true on reaching Match.
    bool run(uint32_t pc, std::size_t pos, std::vector<std::size_t>& regs, int depth) {
        // The outermost run reuses one stack for every start position of a search.
        std::vector<Entry> local;
        std::vector<Entry>& stack = depth == 0 ? m_stack : local;
        stack.clear();
        while (true) {
            if (++m_steps > m_re.m_maxSteps || stack.size() > Regex::kMaxStack)
                raise(err::OutOfStack);
            if (step(pc, pos, regs, stack, depth)) return true;
            if (!backtrack(pc, pos, regs, stack)) return false;
        }
    }

private:
    using Op = Regex::Op;
    enum class Kind : uint8_t { Branch, Restore, Greedy, Lazy };
    struct Entry {
        Kind kind;
        uint32_t pc;
        std::size_t pos;
        std::size_t aux;
    };

    static constexpr std::size_t npos = Regex::npos;

    bool sameChar(char16_t pattern, char16_t c) const {
        return pattern == c || (m_re.m_ignoreCase && pattern == lowerChar(c));
    }

    bool inClass(uint32_t index, char16_t c) const {
        const auto& cls = m_re.m_classes[index];
        auto has = [&](char16_t x) {
            for (const auto& r : cls.ranges)
                if (x >= r.lo && x <= r.hi) return true;
            return false;
        };
        bool found = has(c);
        if (!found && m_re.m_ignoreCase) found = has(lowerChar(c)) || has(upperChar(c));
        return found != cls.negated;
    }

    // Whether the single-character instruction at pc matches the character at pos.
    bool one(uint32_t pc, std::size_t pos) const {
        if (pos >= m_text.size()) return false;
        const auto& in = m_re.m_program[pc];
        const char16_t c = m_text[pos];
        switch (in.op) {
        case Op::Char:
            return sameChar(char16_t(in.a), c);
        case Op::Any:
            return c != u'\n';
        case Op::Class:
            return inClass(in.a, c);
        default:
            return false;
        }
    }

    bool wordAt(std::size_t pos) const { return pos < m_text.size() && isWordChar(m_text[pos]); }

    void setRegister(std::vector<std::size_t>& regs, uint32_t r, std::size_t value,
                     std::vector<Entry>& stack) {
        stack.push_back({Kind::Restore, r, 0, regs[r]});
        regs[r] = value;
    }

    // Runs instructions until Match (true) or a failure (false).
    bool step(uint32_t& pc, std::size_t& pos, std::vector<std::size_t>& regs,
              std::vector<Entry>& stack, int depth) {
        const auto& prog = m_re.m_program;
        const std::size_t n = m_text.size();
        const std::size_t captureSlots = 2 * std::size_t(m_re.m_groups + 1);
        while (true) {
            if (++m_steps > m_re.m_maxSteps) raise(err::OutOfStack);
            const auto& in = prog[pc];
            switch (in.op) {
            case Op::Char:
            case Op::Any:
            case Op::Class:
                if (!one(pc, pos)) return false;
                ++pos;
                ++pc;
                break;
            case Op::Bol:
                if (!(pos == 0 || (m_re.m_multiLine && isLineEnd(m_text[pos - 1])))) return false;
                ++pc;
                break;
            case Op::Eol:
                if (!(pos == n || (m_re.m_multiLine && isLineEnd(m_text[pos])))) return false;
                ++pc;
                break;
            case Op::WordBoundary:
            case Op::NotWordBoundary: {
                const bool boundary = (pos > 0 && wordAt(pos - 1)) != wordAt(pos);
                if (boundary != (in.op == Op::WordBoundary)) return false;
                ++pc;
                break;
            }
            case Op::Split:
                stack.push_back({Kind::Branch, in.b, pos, 0});
                pc = in.a;
                break;
            case Op::Jump:
                pc = in.a;
                break;
            case Op::Save:
                setRegister(regs, in.a, pos, stack);
                ++pc;
                break;
            case Op::Mark:
                setRegister(regs, uint32_t(captureSlots + in.a), pos, stack);
                ++pc;
                break;
            case Op::Progress:
                if (regs[captureSlots + in.a] == pos) return false;
                ++pc;
                break;
            case Op::BackRef: {
                const std::size_t s = regs[2 * in.a], e = regs[2 * in.a + 1];
                if (s != npos && e != npos && e >= s) {
                    const std::size_t len = e - s;
                    if (len > n - pos) return false;
                    for (std::size_t k = 0; k < len; ++k) {
                        const char16_t a = m_text[s + k], b = m_text[pos + k];
                        if (a != b && !(m_re.m_ignoreCase && lowerChar(a) == lowerChar(b)))
                            return false;
                    }
                    pos += len;
                }
                ++pc;
                break;
            }
            case Op::Look: {
                std::vector<std::size_t> inner = regs;
                const bool found = run(pc + 1, pos, inner, depth + 1);
                if (found == (in.b != 0)) return false;
                if (found) // a positive lookahead keeps its captures
                    for (std::size_t r = 0; r < regs.size(); ++r)
                        if (inner[r] != regs[r]) setRegister(regs, uint32_t(r), inner[r], stack);
                pc = in.a;
                break;
            }
            case Op::Repeat: {
                const uint32_t item = pc + 1, next = pc + 2;
                const std::size_t start = pos;
                uint64_t count = 0;
                if (in.greedy) {
                    while (count < in.b && one(item, pos)) {
                        ++pos;
                        ++count;
                    }
                    m_steps += count;
                    if (count < in.a) return false;
                    if (count > in.a) stack.push_back({Kind::Greedy, next, pos, start + in.a});
                } else {
                    while (count < in.a && one(item, pos)) {
                        ++pos;
                        ++count;
                    }
                    m_steps += count;
                    if (count < in.a) return false;
                    if (count < in.b) stack.push_back({Kind::Lazy, pc, pos, count});
                }
                pc = next;
                break;
            }
            case Op::Match:
                return true;
            }
        }
    }

    // Undoes to the last choice point and takes its other way; false when none is left.
    bool backtrack(uint32_t& pc, std::size_t& pos, std::vector<std::size_t>& regs,
                   std::vector<Entry>& stack) {
        while (!stack.empty()) {
            Entry e = stack.back();
            stack.pop_back();
            switch (e.kind) {
            case Kind::Restore:
                regs[e.pc] = e.aux;
                break;
            case Kind::Branch:
                pc = e.pc;
                pos = e.pos;
                return true;
            case Kind::Greedy: // give back one character
                pos = e.pos - 1;
                if (pos > e.aux) stack.push_back({Kind::Greedy, e.pc, pos, e.aux});
                pc = e.pc;
                return true;
            case Kind::Lazy: { // take one more character
                const auto& in = m_re.m_program[e.pc];
                if (!one(e.pc + 1, e.pos)) break;
                pos = e.pos + 1;
                if (e.aux + 1 < in.b) stack.push_back({Kind::Lazy, e.pc, pos, e.aux + 1});
                pc = e.pc + 2;
                return true;
            }
            }
        }
        return false;
    }

    const Regex& m_re;
    std::u16string_view m_text;
    uint64_t m_steps = 0;
    std::vector<Entry> m_stack;
};

bool Regex::search(std::u16string_view text, std::size_t from,
                   std::vector<std::size_t>& captures) const {
    const std::size_t slots = 2 * std::size_t(m_groups + 1);
    RegexMatcher matcher(*this, text);
    // A pattern that starts with a plain character only needs to be tried where it occurs.
    const Inst& first = m_program[1];
    const bool literalStart = first.op == Op::Char && !m_ignoreCase;
    std::vector<std::size_t> regs(slots + std::size_t(m_registers), npos);
    for (std::size_t start = from; start <= text.size(); ++start) {
        if (literalStart) {
            const std::size_t at = text.find(char16_t(first.a), start);
            if (at == std::u16string_view::npos) return false;
            start = at;
        }
        std::fill(regs.begin(), regs.end(), npos);
        if (matcher.run(0, start, regs, 0)) {
            captures.assign(regs.begin(), regs.begin() + std::ptrdiff_t(slots));
            return true;
        }
    }
    return false;
}

} // namespace vbs
