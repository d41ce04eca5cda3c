#include "access/likepattern.h"

namespace LikePattern {

namespace {

// Whether `c` is in the list at pattern[pos] (just after "["); sets `next` to the
// position after the closing "]". False with next = -1 when the list is not closed.
bool inList(QChar c, const QString& pattern, qsizetype pos, qsizetype& next) {
    bool negate = false;
    if (pos < pattern.size() && pattern[pos] == QLatin1Char('!')) {
        negate = true;
        ++pos;
    }
    bool found = false;
    bool first = true;
    while (pos < pattern.size() && (first || pattern[pos] != QLatin1Char(']'))) {
        first = false;
        const QChar low = pattern[pos];
        if (pos + 2 < pattern.size() && pattern[pos + 1] == QLatin1Char('-') &&
            pattern[pos + 2] != QLatin1Char(']')) {
            if (c >= low && c <= pattern[pos + 2]) found = true;
            pos += 3;
        } else {
            if (c == low) found = true;
            ++pos;
        }
    }
    if (pos >= pattern.size()) {
        next = -1;
        return false;
    }
    next = pos + 1;
    return found != negate;
}

} // namespace

bool matches(const QString& text, const QString& pattern) {
    // Iterative with one saved "*" position: the last star absorbs what the rest cannot
    // match, so the work stays proportional to text length times pattern length.
    qsizetype t = 0, p = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        bool step = false;
        qsizetype nextP = p + 1;
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
            if (pc == QLatin1Char('*')) {
                starP = p++;
                starT = t;
                continue;
            }
            if (pc == QLatin1Char('?'))
                step = true;
            else if (pc == QLatin1Char('#'))
                step = text[t].isDigit() && text[t].unicode() < 128;
            else if (pc == QLatin1Char('[')) {
                step = inList(text[t], pattern, p + 1, nextP);
                if (nextP < 0) return false;
            } else
                step = text[t] == pc;
        }
        if (step) {
            ++t;
            p = nextP;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace LikePattern
