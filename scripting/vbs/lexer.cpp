#include "scripting/vbs/lexer.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace vbs {

namespace {

struct Keyword {
    const char16_t* text;
    TokenKind kind;
};

const Keyword kKeywords[] = {
    {u"and", TokenKind::And},         {u"byref", TokenKind::ByRef},   {u"byval", TokenKind::ByVal},
    {u"call", TokenKind::Call},       {u"case", TokenKind::Case},     {u"class", TokenKind::Class},
    {u"const", TokenKind::Const},     {u"dim", TokenKind::Dim},       {u"do", TokenKind::Do},
    {u"each", TokenKind::Each},       {u"else", TokenKind::Else},     {u"elseif", TokenKind::ElseIf},
    {u"empty", TokenKind::Empty},     {u"end", TokenKind::End},       {u"eqv", TokenKind::Eqv},
    {u"erase", TokenKind::Erase},     {u"exit", TokenKind::Exit},     {u"false", TokenKind::False},
    {u"for", TokenKind::For},         {u"function", TokenKind::Function}, {u"goto", TokenKind::GoTo},
    {u"if", TokenKind::If},           {u"imp", TokenKind::Imp},       {u"in", TokenKind::In},
    {u"is", TokenKind::Is},           {u"loop", TokenKind::Loop},     {u"me", TokenKind::Me},
    {u"mod", TokenKind::Mod},         {u"new", TokenKind::New},       {u"next", TokenKind::Next},
    {u"not", TokenKind::Not},         {u"nothing", TokenKind::Nothing}, {u"null", TokenKind::Null},
    {u"on", TokenKind::On},           {u"option", TokenKind::Option}, {u"or", TokenKind::Or},
    {u"private", TokenKind::Private}, {u"property", TokenKind::Property}, {u"public", TokenKind::Public},
    {u"redim", TokenKind::ReDim},     {u"select", TokenKind::Select}, {u"set", TokenKind::Set},
    {u"sub", TokenKind::Sub},         {u"then", TokenKind::Then},     {u"to", TokenKind::To},
    {u"true", TokenKind::True},       {u"until", TokenKind::Until},   {u"wend", TokenKind::WEnd},
    {u"while", TokenKind::While},     {u"with", TokenKind::With},     {u"xor", TokenKind::Xor},
};

const std::unordered_map<std::u16string, TokenKind>& keywordTable() {
    static const std::unordered_map<std::u16string, TokenKind> table = [] {
        std::unordered_map<std::u16string, TokenKind> t;
        for (const auto& k : kKeywords)
            t.emplace(k.text, k.kind);
        return t;
    }();
    return table;
}

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isIdentChar(char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == u'\f' || c == u'\v'; }

class Lexer {
public:
    explicit Lexer(std::u16string_view src) : m_src(src) {}

    std::vector<Token> run() {
        // About one token in four characters in scripts as people write them; growing
        // the vector moves every token's text.
        m_tokens.reserve(m_src.size() / 4 + 16);
        // A byte-order mark is not part of the program.
        if (!m_src.empty() && m_src[0] == 0xFEFF)
            advance();
        while (true) {
            bool space = skipBlanks();
            if (m_pos >= m_src.size())
                break;
            const int line = m_line, column = column0();
            const char16_t c = m_src[m_pos];
            Token t;
            t.line = line;
            t.column = column;
            t.spaceBefore = space;
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && peek(1) == u'\n')
                    advance();
                advance();
                newLine();
                t.kind = TokenKind::EndOfStatement;
                t.endsLine = true;
                push(std::move(t));
                continue;
            }
            if (c == u'\'') {
                skipToLineEnd();
                continue;
            }
            if (c == u':') {
                advance();
                t.kind = TokenKind::EndOfStatement;
                push(std::move(t));
                continue;
            }
            if (c == u'_' && continuationFollows()) {
                continue;
            }
            if (isLetter(c)) {
                lexWord(t);
                if (t.kind == TokenKind::Identifier && sameName(t.text, u"rem")) {
                    skipToLineEnd();
                    continue;
                }
                push(std::move(t));
                continue;
            }
            if (c == u'[') {
                advance();
                const std::size_t start = m_pos;
                while (m_pos < m_src.size() && m_src[m_pos] != u']' && m_src[m_pos] != u'\n' &&
                       m_src[m_pos] != u'\r')
                    advance();
                if (m_pos >= m_src.size() || m_src[m_pos] != u']')
                    fail(err::ExpectedRBracket, line, column);
                t.kind = TokenKind::Identifier;
                t.text = std::u16string(m_src.substr(start, m_pos - start));
                advance();
                push(std::move(t));
                continue;
            }
            if (isDigit(c) || (c == u'.' && isDigit(peek(1)))) {
                lexNumber(t);
                push(std::move(t));
                continue;
            }
            if (c == u'&' && (peek(1) == u'H' || peek(1) == u'h' || peek(1) == u'O' ||
                              peek(1) == u'o' || isDigit(peek(1)))) {
                lexRadix(t);
                push(std::move(t));
                continue;
            }
            if (c == u'"') {
                lexString(t);
                push(std::move(t));
                continue;
            }
            if (c == u'#') {
                lexDate(t);
                push(std::move(t));
                continue;
            }
            advance();
            switch (c) {
            case u'(': t.kind = TokenKind::LParen; break;
            case u')': t.kind = TokenKind::RParen; break;
            case u',': t.kind = TokenKind::Comma; break;
            case u'.': t.kind = TokenKind::Dot; break;
            case u'+': t.kind = TokenKind::Plus; break;
            case u'-': t.kind = TokenKind::Minus; break;
            case u'*': t.kind = TokenKind::Star; break;
            case u'/': t.kind = TokenKind::Slash; break;
            case u'\\': t.kind = TokenKind::Backslash; break;
            case u'^': t.kind = TokenKind::Caret; break;
            case u'&': t.kind = TokenKind::Ampersand; break;
            case u'=':
                if (peek(0) == u'<') {
                    advance();
                    t.kind = TokenKind::LessEqual;
                } else if (peek(0) == u'>') {
                    advance();
                    t.kind = TokenKind::GreaterEqual;
                } else {
                    t.kind = TokenKind::Equal;
                }
                break;
            case u'<':
                if (peek(0) == u'>') {
                    advance();
                    t.kind = TokenKind::NotEqual;
                } else if (peek(0) == u'=') {
                    advance();
                    t.kind = TokenKind::LessEqual;
                } else {
                    t.kind = TokenKind::Less;
                }
                break;
            case u'>':
                if (peek(0) == u'=') {
                    advance();
                    t.kind = TokenKind::GreaterEqual;
                } else if (peek(0) == u'<') {
                    advance();
                    t.kind = TokenKind::NotEqual;
                } else {
                    t.kind = TokenKind::Greater;
                }
                break;
            default: fail(err::InvalidCharacter, line, column);
            }
            push(std::move(t));
        }
        Token end;
        end.kind = TokenKind::EndOfStatement;
        end.line = m_line;
        end.column = column0();
        end.endsLine = true;
        push(std::move(end));
        Token eof;
        eof.kind = TokenKind::EndOfFile;
        eof.line = m_line;
        eof.column = column0();
        m_tokens.push_back(std::move(eof));
        return std::move(m_tokens);
    }

private:
    char16_t peek(std::size_t ahead) const {
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : u'\0';
    }
    void advance() { ++m_pos; }
    void newLine() {
        ++m_line;
        m_lineStart = m_pos;
    }
    int column0() const { return int(m_pos - m_lineStart) + 1; }

    [[noreturn]] void fail(int number, int line, int column) {
        ScriptError e;
        e.number = number;
        e.description = errorMessage(number);
        e.compile = true;
        e.line = line;
        e.column = column;
        throw e;
    }

    void push(Token t) {
        // Collapse runs of statement ends: the parser never needs more than one.
        if (t.kind == TokenKind::EndOfStatement && !m_tokens.empty() &&
            m_tokens.back().kind == TokenKind::EndOfStatement) {
            m_tokens.back().endsLine = m_tokens.back().endsLine || t.endsLine;
            return;
        }
        m_tokens.push_back(std::move(t));
    }

    bool skipBlanks() {
        bool any = false;
        while (m_pos < m_src.size() && isSpace(m_src[m_pos])) {
            advance();
            any = true;
        }
        return any;
    }

    void skipToLineEnd() {
        while (m_pos < m_src.size() && m_src[m_pos] != u'\n' && m_src[m_pos] != u'\r')
            advance();
    }

    // "_" followed by blanks and a line break joins two lines.
    bool continuationFollows() {
        std::size_t p = m_pos + 1;
        while (p < m_src.size() && isSpace(m_src[p]))
            ++p;
        if (p < m_src.size() && m_src[p] != u'\r' && m_src[p] != u'\n')
            return false;
        m_pos = p;
        if (m_pos < m_src.size()) {
            if (m_src[m_pos] == u'\r' && peek(1) == u'\n')
                advance();
            advance();
            newLine();
        }
        return true;
    }

    void lexWord(Token& t) {
        const std::size_t start = m_pos;
        while (m_pos < m_src.size() && isIdentChar(m_src[m_pos]))
            advance();
        t.text = std::u16string(m_src.substr(start, m_pos - start));
        if (t.text.size() > 255)
            fail(1030, t.line, t.column);
        const auto& table = keywordTable();
        auto it = table.find(lowerName(t.text));
        t.kind = it != table.end() ? it->second : TokenKind::Identifier;
    }

    void lexNumber(Token& t) {
        const std::size_t start = m_pos;
        bool isFloat = false;
        while (isDigit(peek(0)))
            advance();
        if (peek(0) == u'.' && isDigit(peek(1))) {
            isFloat = true;
            advance();
            while (isDigit(peek(0)))
                advance();
        } else if (peek(0) == u'.' && !isLetter(peek(1))) {
            isFloat = true; // "1." is a number
            advance();
        }
        if ((peek(0) == u'e' || peek(0) == u'E') &&
            (isDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isDigit(peek(2))))) {
            isFloat = true;
            advance();
            if (peek(0) == u'+' || peek(0) == u'-')
                advance();
            while (isDigit(peek(0)))
                advance();
        }
        if (isLetter(peek(0)) || peek(0) == u'_')
            fail(err::ExpectedEndOfStatement, m_line, column0());
        std::string ascii;
        for (std::size_t i = start; i < m_pos; ++i)
            ascii.push_back(char(m_src[i]));
        const double d = std::strtod(ascii.c_str(), nullptr);
        t.kind = TokenKind::Number;
        t.text = std::u16string(m_src.substr(start, m_pos - start));
        if (!std::isfinite(d))
            fail(err::InvalidNumber, t.line, t.column);
        if (!isFloat && d <= 32767)
            t.value = Variant::integer(int16_t(d));
        else if (!isFloat && d <= 2147483647.0)
            t.value = Variant::longValue(int32_t(d));
        else
            t.value = Variant::dbl(d);
    }

    void lexRadix(Token& t) {
        advance(); // '&'
        int base = 8;
        if (peek(0) == u'H' || peek(0) == u'h') {
            base = 16;
            advance();
        } else if (peek(0) == u'O' || peek(0) == u'o') {
            advance();
        }
        uint64_t value = 0;
        int digits = 0;
        while (true) {
            const char16_t c = peek(0);
            int dv;
            if (isDigit(c))
                dv = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f')
                dv = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F')
                dv = c - u'A' + 10;
            else
                break;
            if (dv >= base)
                fail(err::InvalidNumber, t.line, t.column);
            value = value * uint64_t(base) + uint64_t(dv);
            if (value > 0xFFFFFFFFull)
                fail(err::InvalidNumber, t.line, t.column);
            advance();
            ++digits;
        }
        if (digits == 0)
            fail(err::InvalidNumber, t.line, t.column);
        if (peek(0) == u'&') // a trailing type mark
            advance();
        t.kind = TokenKind::Number;
        if (value <= 0xFFFF)
            t.value = Variant::integer(int16_t(uint16_t(value)));
        else
            t.value = Variant::longValue(int32_t(uint32_t(value)));
    }

    void lexString(Token& t) {
        advance();
        std::u16string s;
        while (true) {
            if (m_pos >= m_src.size() || m_src[m_pos] == u'\n' || m_src[m_pos] == u'\r')
                fail(err::UnterminatedString, t.line, t.column);
            const char16_t c = m_src[m_pos];
            advance();
            if (c == u'"') {
                if (peek(0) == u'"') {
                    s.push_back(u'"');
                    advance();
                    continue;
                }
                break;
            }
            s.push_back(c);
        }
        t.kind = TokenKind::String;
        t.text = std::move(s);
    }

    void lexDate(Token& t) {
        advance();
        const std::size_t start = m_pos;
        while (m_pos < m_src.size() && m_src[m_pos] != u'#' && m_src[m_pos] != u'\n' &&
               m_src[m_pos] != u'\r')
            advance();
        if (m_pos >= m_src.size() || m_src[m_pos] != u'#')
            fail(err::SyntaxError, t.line, t.column);
        t.text = std::u16string(m_src.substr(start, m_pos - start));
        advance();
        double serial;
        if (!parseDate(t.text, serial))
            fail(err::SyntaxError, t.line, t.column);
        t.kind = TokenKind::Date;
        t.value = Variant::date(serial);
    }

    std::u16string_view m_src;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    int m_line = 1;
    std::vector<Token> m_tokens;
};

} // namespace

std::vector<Token> tokenize(std::u16string_view source) { return Lexer(source).run(); }

const char16_t* tokenSpelling(TokenKind kind) {
    for (const auto& k : kKeywords)
        if (k.kind == kind)
            return k.text;
    return u"";
}

} // namespace vbs
