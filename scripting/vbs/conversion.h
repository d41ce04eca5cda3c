#pragma once
// The language's conversion rules between subtypes. Objects must have been reduced to
// their default value by the interpreter before they get here.

#include "scripting/vbs/variant.h"

#include <string>

namespace vbs {

// Text of a value as CStr gives it; Null raises 94, arrays and objects 13.
std::u16string toString(const Variant& v);
double toDouble(const Variant& v);        // strings parsed, Null raises 94
int32_t toLong(const Variant& v);         // banker's rounding, 6 when out of range
int16_t toInteger(const Variant& v);
bool toBool(const Variant& v);            // "True"/"False" and numeric strings accepted
// Text to number the way the language reads numeric strings ("  1,000.5 ", "&HFF",
// "1e3"); false when the text is not a number.
bool parseNumber(std::u16string_view text, double& out);

// Rounds half to even, as every conversion to an integer type does.
double roundHalfEven(double d);

std::u16string formatDouble(double d);
std::u16string formatSingle(float f);
std::u16string formatCurrency(int64_t scaled);
std::u16string formatDate(double serial);
// Parses the text of a date literal (#1/2/2024#, #2024-01-02 13:45#, #3:04 PM#).
bool parseDate(std::u16string_view text, double& serial);

// Numbers of dates: days since 30 December 1899.
double dateSerial(int year, int month, int day);
void dateParts(double serial, int& year, int& month, int& day, int& hour, int& minute,
               int& second);

// TypeName() of a non-object value.
std::u16string typeName(const Variant& v);

} // namespace vbs
