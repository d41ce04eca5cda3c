#pragma once

#include <QString>

// The "Like" pattern rule: "*" any run of characters, "?" one character, "#" one digit,
// "[abc]" or "[a-c]" one character of the list, "[!abc]" one character not in it; any
// other character only itself. Case-sensitive: callers lower-case both sides. A "["
// without its "]" is an ordinary character. Runs in time proportional to the product of
// the lengths, whatever the pattern.
bool LikeMatch(const QString& text, const QString& pattern);
