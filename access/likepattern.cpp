#include "access/likepattern.h"

#include <vector>

namespace {

enum class Kind { Literal, Any, Digit, Star, Set };

struct Token {
    Kind kind;
    QChar literal;
    QString set; // the list as written, ranges included
    bool negated = false;
};

std::vector<Token> tokenize(const QString& pattern) {
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            if (tokens.empty() || tokens.back().kind != Kind::Star) tokens.push_back({Kind::Star, {}, {}});
        } else if (c == QLatin1Char('?')) {
            tokens.push_back({Kind::Any, {}, {}});
        } else if (c == QLatin1Char('#')) {
            tokens.push_back({Kind::Digit, {}, {}});
        } else if (c == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), i + 1) > i) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            QString list = pattern.mid(i + 1, close - i - 1);
            const bool negated = list.startsWith(QLatin1Char('!'));
            if (negated) list.remove(0, 1);
            tokens.push_back({Kind::Set, {}, list, negated});
            i = close;
        } else {
            tokens.push_back({Kind::Literal, c, {}});
        }
    }
    return tokens;
}

bool inSet(const Token& t, QChar c) {
    bool found = false;
    for (qsizetype i = 0; i < t.set.size() && !found; ++i) {
        if (i + 2 < t.set.size() && t.set[i + 1] == QLatin1Char('-')) {
            found = c >= t.set[i] && c <= t.set[i + 2];
            i += 2;
        } else {
            found = c == t.set[i];
        }
    }
    return found != t.negated;
}

bool matchesOne(const Token& t, QChar c) {
    switch (t.kind) {
    case Kind::Literal: return c == t.literal;
    case Kind::Any: return true;
    case Kind::Digit: return c.isDigit();
    case Kind::Set: return inSet(t, c);
    case Kind::Star: return false;
    }
    return false;
}

} // namespace

bool LikeMatch(const QString& text, const QString& pattern) {
    const std::vector<Token> tokens = tokenize(pattern);
    // reach[j]: the first i characters can be matched by the first j tokens.
    std::vector<char> reach(tokens.size() + 1, 0), next(tokens.size() + 1, 0);
    reach[0] = 1;
    for (std::size_t j = 0; j < tokens.size() && tokens[j].kind == Kind::Star; ++j)
        reach[j + 1] = 1;
    for (const QChar c : text) {
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t j = 0; j < tokens.size(); ++j) {
            if (tokens[j].kind == Kind::Star) {
                // A star takes this character, whether it began earlier or just now
                // (next[j] is final: the tokens before it were done first).
                if (reach[j + 1] || next[j]) next[j + 1] = 1;
            } else if (reach[j] && matchesOne(tokens[j], c)) {
                next[j + 1] = 1;
            }
        }
        reach.swap(next);
    }
    return reach[tokens.size()] != 0;
}
