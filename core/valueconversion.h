#pragma once

#include <QString>
#include <optional>

// Conversions of INI text to the settings' types, with the rules the files were
// written for.

// "True"/"False" in any letter case, or a number (0 false, anything else true).
std::optional<bool> textToBoolean(const QString& text);

// A number in [min, max], rounded to the nearest whole number with halves going to
// the even neighbour (2.5 gives 2, 3.5 gives 4). Accepts blanks around it, a sign,
// decimals, an exponent, and &H (hex) and &O (octal) forms.
std::optional<long long> textToWhole(const QString& text, long long min, long long max);

// The number that the text begins with, as the classic Val function reads it (blanks
// inside are skipped, "12pt" gives 12, &H and &O forms are read); 0 when the text does
// not begin with a number.
double leadingNumber(const QString& text);

// Rounds halves to the even neighbour.
double roundHalfEven(double value);

// "True" or "False".
QString booleanText(bool value);

// Up to 15 significant digits, without trailing zeros ("0", "2.5", "1E+20").
QString doubleText(double value);
