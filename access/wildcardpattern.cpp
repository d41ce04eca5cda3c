#include "access/wildcardpattern.h"

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_pattern(pattern), m_pieces(pattern.split(QLatin1Char('*'))) {
    m_minLength = int(pattern.size() - pattern.count(QLatin1Char('*')));
}

QChar WildcardPattern::firstLiteral() const {
    if (m_pattern.isEmpty())
        return {};
    const QChar c = m_pattern.front();
    return c == QLatin1Char('*') || c == QLatin1Char('?') ? QChar() : c;
}

bool WildcardPattern::pieceAt(QStringView text, qsizetype at, QStringView piece) {
    const QChar* t = text.data() + at;
    const QChar* p = piece.data();
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (p[i] != t[i] && p[i] != QLatin1Char('?'))
            return false;
    }
    return true;
}

// The leftmost place in [from, to) where the piece fits entirely, or -1.
qsizetype WildcardPattern::findPiece(QStringView text, qsizetype from, qsizetype to,
                                     QStringView piece) {
    for (qsizetype at = from; at + piece.size() <= to; ++at) {
        if (pieceAt(text, at, piece))
            return at;
    }
    return -1;
}

bool WildcardPattern::matches(QStringView text) const {
    if (text.size() < m_minLength)
        return false;
    if (m_pieces.size() == 1)
        return text.size() == m_pieces.front().size() && pieceAt(text, 0, m_pieces.front());

    const QString& first = m_pieces.front();
    const QString& last = m_pieces.back();
    if (!pieceAt(text, 0, first) || !pieceAt(text, text.size() - last.size(), last))
        return false;
    // The middle pieces must fit, in order, between the first and the last.
    qsizetype from = first.size();
    const qsizetype to = text.size() - last.size();
    for (qsizetype i = 1; i + 1 < m_pieces.size(); ++i) {
        const QString& piece = m_pieces[i];
        if (piece.isEmpty())
            continue;
        const qsizetype at = findPiece(text, from, to, piece);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}

bool WildcardMatch(const QString& pattern, const QString& text) {
    return WildcardPattern(pattern).matches(text);
}
