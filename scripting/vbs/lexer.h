#pragma once
// Lexing: source text to tokens. Keywords and names are matched without regard to
// case; "_" at the end of a line joins it to the next; ":" separates statements like a
// line break does.

#include "scripting/vbs/variant.h"

#include <string>
#include <vector>

namespace vbs {

enum class TokenKind : uint8_t {
    EndOfFile,
    EndOfStatement, // line break or ':'
    Identifier,
    Number,         // value holds an Integer, Long or Double
    String,
    Date,
    LParen, RParen, Comma, Dot,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    Plus, Minus, Star, Slash, Backslash, Caret, Ampersand,
    // Reserved words.
    And, ByRef, ByVal, Call, Case, Class, Const, Dim, Do, Each, Else, ElseIf, Empty, End,
    Eqv, Erase, Exit, False, For, Function, GoTo, If, Imp, In, Is, Loop, Me, Mod, New,
    Next, Not, Nothing, Null, On, Option, Or, Private, Property, Public, ReDim, Select,
    Set, Sub, Then, To, True, Until, WEnd, While, With, Xor,
};

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    int line = 1;   // The 1-based line where the token appears.
    int column = 1; // The 1-based column of its first character.
    bool spaceBefore = false; // blank before it on the same line (".x" after a blank is With's)
    bool endsLine = false;    // an EndOfStatement that is a line break, not ':'
    std::u16string text;      // name as written, string contents, or date text
    Variant value;            // numbers and dates
};

// Tokenises the whole text; raises a compile ScriptError (line, column set) on bad input.
std::vector<Token> tokenize(std::u16string_view source);

// The text of a reserved word, for messages ("Expected 'Then'").
const char16_t* tokenSpelling(TokenKind kind);

} // namespace vbs
