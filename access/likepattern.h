#pragma once

#include <QString>

// The Like operator's patterns, as ssc.Match and the clan lookup use them: "*" any run of characters, "?"
// one character, "#" one digit, "[abc]", "[a-z]" and "[!abc]" one character of (or not
// of) a list. Case counts. A "[" without its "]" matches nothing.
namespace LikePattern {
bool matches(const QString& text, const QString& pattern);
}
