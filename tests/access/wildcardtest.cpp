#include "access/wildcardpattern.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The rule written the slow, obvious way: a table of which prefixes match.
bool referenceMatch(const QString& p, const QString& t) {
    std::vector<std::vector<char>> m(size_t(p.size() + 1),
                                     std::vector<char>(size_t(t.size() + 1), 0));
    m[0][0] = 1;
    for (qsizetype i = 1; i <= p.size(); ++i) {
        const QChar pc = p[i - 1];
        for (qsizetype j = 0; j <= t.size(); ++j) {
            if (pc == QLatin1Char('*'))
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            else if (j > 0)
                m[i][j] = m[i - 1][j - 1] && (pc == QLatin1Char('?') || pc == t[j - 1]);
        }
    }
    return m[p.size()][t.size()];
}

TEST(Wildcard, Cases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"[clan]*", "[clan]x", true},
        {"[clan]*", "c", false},
        {"*", "", true},
        {"*", "anything", true},
        {"?", "", false},
        {"?", "a", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*a", "a", false},
        {"a*a", "aa", true},
        {"*ab*ab*", "abab", true},
        {"*ab*ab*", "aab", false},
        {"#", "1", false},
        {"#", "#", true},
        {"[a-c]", "b", false},
        {"a-c", "a-c", true},
        {"ABC", "abc", false},
        {"", "", true},
        {"", "a", false},
        {"**", "x", true},
        {"*?*?", "x", false},
        {"b*o*b", "bob", true},
        {"b*o*b", "bxxoyyb", true},
        {"b*o*b", "bxxbyyo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match);
        EXPECT_EQ(referenceMatch(c.pattern, c.text), c.match);
    }
}

TEST(Wildcard, AgreesWithTheSlowRuleOnRandomInput) {
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("ab*?[");
    auto random = [&](int maxLength, bool wild) {
        QString s;
        const int n = int(rng.bounded(maxLength + 1));
        for (int i = 0; i < n; ++i)
            s += alphabet[int(rng.bounded(wild ? 5 : 2))];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString p = random(8, true);
        const QString t = random(10, false);
        const WildcardPattern compiled(p);
        ASSERT_EQ(compiled.matches(t), referenceMatch(p, t))
            << p.toStdString() << " ~ " << t.toStdString();
    }
}

TEST(Wildcard, LongPatternsStayFast) {
    // A pattern that sends backtracking matchers into exponential time.
    const QString pattern = QString("a*").repeated(30) + "b";
    const QString text(5000, QLatin1Char('a'));
    EXPECT_FALSE(WildcardMatch(pattern, text));
}

} // namespace
