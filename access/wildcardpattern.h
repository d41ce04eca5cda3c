#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The wildcard rule of the user lists: "*" matches any run of characters (also none),
// "?" exactly one; every other character, "[", "]", "-" and "#" included, only itself.
// Case-sensitive: callers lower-case both sides.
//
// The pattern is prepared once: split at its stars into pieces that must appear in
// order, the first at the start and the last at the end. Placing each middle piece at
// its leftmost fit is always right for such pieces, so a match takes one pass over the
// text, with no backtracking whatever the pattern.
class WildcardPattern {
public:
    WildcardPattern() = default;
    explicit WildcardPattern(const QString& pattern);

    bool matches(QStringView text) const;

    const QString& pattern() const { return m_pattern; }
    // The fewest characters a matching text has.
    int minLength() const { return m_minLength; }
    // The character every match begins with, or a null QChar when the pattern begins
    // with "*" or "?" (or is empty).
    QChar firstLiteral() const;

private:
    static bool pieceAt(QStringView text, qsizetype at, QStringView piece);
    static qsizetype findPiece(QStringView text, qsizetype from, qsizetype to, QStringView piece);

    QString m_pattern;
    QStringList m_pieces; // the pattern split at "*"; one piece when it has no star
    int m_minLength = 0;
};

// WildcardMatch(pattern, text).
bool WildcardMatch(const QString& pattern, const QString& text);
