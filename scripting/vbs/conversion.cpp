#include "scripting/vbs/conversion.h"

#include "scripting/vbs/errors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace vbs {

double roundHalfEven(double d) {
    const double r = std::nearbyint(d); // default rounding mode is to nearest, ties to even
    return r;
}

static std::u16string fromAscii(const char* s) {
    std::u16string out;
    while (*s)
        out.push_back(char16_t(*s++));
    return out;
}

static std::u16string formatFloat(double d, int precision) {
    if (d == 0)
        return u"0";
    if (std::isnan(d))
        return u"-1.#IND";
    if (std::isinf(d))
        return d > 0 ? u"1.#INF" : u"-1.#INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", precision, d);
    return fromAscii(buf);
}

std::u16string formatDouble(double d) { return formatFloat(d, 15); }
std::u16string formatSingle(float f) { return formatFloat(f, 7); }

std::u16string formatCurrency(int64_t scaled) {
    const bool negative = scaled < 0;
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu", negative ? "-" : "",
                  static_cast<unsigned long long>(mag / 10000));
    std::u16string out = fromAscii(buf);
    uint64_t frac = mag % 10000;
    if (frac) {
        char f[8];
        std::snprintf(f, sizeof f, "%04llu", static_cast<unsigned long long>(frac));
        std::string digits(f);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        out += u".";
        out += fromAscii(digits.c_str());
    }
    return out;
}

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
static long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

static void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

static const long long kEpochOffset = 25569; // 1970-01-01 is day 25569 of the date scale

double dateSerial(int year, int month, int day) {
    // Months outside 1..12 roll into neighbouring years, as DateSerial does.
    long long y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    return double(daysFromCivil(y, unsigned(m), 1) + kEpochOffset + day - 1);
}

void dateParts(double serial, int& year, int& month, int& day, int& hour, int& minute,
               int& second) {
    double days = std::floor(serial);
    // Negative dates count the time of day away from day zero, not backwards.
    double frac = std::fabs(serial - std::trunc(serial));
    if (serial < 0)
        days = std::trunc(serial);
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    civilFromDays(static_cast<long long>(days) - kEpochOffset, year, month, day);
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

std::u16string formatDate(double serial) {
    int y, mo, d, h, mi, s;
    dateParts(serial, y, mo, d, h, mi, s);
    char buf[64];
    std::string out;
    const bool hasTime = serial != std::trunc(serial);
    const bool hasDate = std::trunc(serial) != 0;
    // Day zero shows as a time only, so 0 is "12:00:00 AM".
    if (hasDate) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d", mo, d, y);
        out = buf;
    }
    if (hasTime || !hasDate) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h % 12 == 0 ? 12 : h % 12, mi, s,
                      h < 12 ? "AM" : "PM");
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return fromAscii(out.c_str());
}

static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool parseNumber(std::u16string_view text, double& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    if (i == n)
        return false;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
        while (i < n && isBlank(text[i]))
            ++i;
    }
    if (i + 1 < n && text[i] == u'&' && (text[i + 1] == u'H' || text[i + 1] == u'h' ||
                                         text[i + 1] == u'O' || text[i + 1] == u'o')) {
        const int base = (text[i + 1] == u'H' || text[i + 1] == u'h') ? 16 : 8;
        i += 2;
        if (i == n)
            return false;
        uint64_t value = 0;
        std::size_t digits = 0;
        for (; i < n; ++i, ++digits) {
            const char16_t c = text[i];
            int dv;
            if (c >= u'0' && c <= u'9')
                dv = c - u'0';
            else if (c >= u'a' && c <= u'f')
                dv = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                dv = c - u'A' + 10;
            else
                return false;
            if (dv >= base)
                return false;
            value = value * uint64_t(base) + uint64_t(dv);
            if (value > 0xFFFFFFFFull)
                return false;
        }
        double result;
        if (value <= 0xFFFF && base == 16 && digits <= 4)
            result = double(int16_t(uint16_t(value)));
        else
            result = double(int32_t(uint32_t(value)));
        out = negative ? -result : result;
        return true;
    }
    std::string ascii;
    bool sawDigit = false, sawPoint = false, sawExp = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(char(c));
            sawDigit = true;
        } else if (c == u',' && !sawPoint && !sawExp && sawDigit) {
            continue; // thousands separator
        } else if (c == u'.' && !sawPoint && !sawExp) {
            ascii.push_back('.');
            sawPoint = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && sawDigit && !sawExp) {
            ascii.push_back('e');
            sawExp = true;
            if (i + 1 < n && (text[i + 1] == u'+' || text[i + 1] == u'-'))
                ascii.push_back(char(text[++i]));
            if (i + 1 >= n || text[i + 1] < u'0' || text[i + 1] > u'9')
                return false;
        } else {
            return false;
        }
    }
    if (!sawDigit)
        return false;
    out = std::strtod(ascii.c_str(), nullptr);
    if (negative)
        out = -out;
    return std::isfinite(out);
}

static int monthNumber(std::u16string_view name) {
    static const char16_t* kNames[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                       u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
    if (name.size() < 3)
        return 0;
    const std::u16string lower = lowerName(name.substr(0, 3));
    for (int k = 0; k < 12; ++k)
        if (lower == kNames[k])
            return k + 1;
    return 0;
}

bool parseDate(std::u16string_view text, double& serial) {
    // Split into numbers, words and separators.
    std::vector<long> nums;
    std::vector<char16_t> seps;
    int month = 0;
    int ampm = 0; // 1 AM, 2 PM
    std::size_t i = 0;
    std::vector<std::pair<long, char16_t>> parts; // number and the separator after it
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            long v = 0;
            int digits = 0;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 9) {
                v = v * 10 + (text[i] - u'0');
                ++i;
                ++digits;
            }
            while (i < text.size() && text[i] == u' ')
                ++i;
            const char16_t sep = i < text.size() ? text[i] : u'\0';
            parts.push_back({v, sep});
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            std::size_t start = i;
            while (i < text.size() &&
                   ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z')))
                ++i;
            const std::u16string word = lowerName(text.substr(start, i - start));
            if (word == u"am" || word == u"a")
                ampm = 1;
            else if (word == u"pm" || word == u"p")
                ampm = 2;
            else if (int m = monthNumber(word))
                month = m;
            else
                return false;
        } else if (c == u'/' || c == u'-' || c == u':' || c == u' ' || c == u',' || c == u'.') {
            ++i;
        } else {
            return false;
        }
    }
    std::vector<long> dateNums, timeNums;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const bool isTime = parts[k].second == u':' || (k > 0 && parts[k - 1].second == u':');
        (isTime ? timeNums : dateNums).push_back(parts[k].first);
    }
    if (timeNums.size() == 0 && dateNums.size() == 1 && ampm) {
        timeNums = dateNums; // "#3 PM#"
        dateNums.clear();
    }
    double day = 0;
    if (month) {
        if (dateNums.size() != 2)
            return false;
        long d = dateNums[0], y = dateNums[1];
        if (d > 31)
            std::swap(d, y);
        if (y < 100)
            y += y < 30 ? 2000 : 1900;
        if (d < 1 || d > 31)
            return false;
        day = dateSerial(int(y), month, int(d));
    } else if (dateNums.size() == 3) {
        long a = dateNums[0], b = dateNums[1], c = dateNums[2];
        long y, m, d;
        if (a > 31) { // year first
            y = a;
            m = b;
            d = c;
        } else {
            m = a;
            d = b;
            y = c;
            if (m > 12 && d <= 12)
                std::swap(m, d);
        }
        if (y < 100)
            y += y < 30 ? 2000 : 1900;
        if (m < 1 || m > 12 || d < 1 || d > 31 || y > 9999)
            return false;
        day = dateSerial(int(y), int(m), int(d));
    } else if (dateNums.size() == 2) {
        long m = dateNums[0], d = dateNums[1];
        if (m > 12 || d > 31 || m < 1 || d < 1)
            return false;
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        day = dateSerial(tm.tm_year + 1900, int(m), int(d));
    } else if (!dateNums.empty()) {
        return false;
    }
    double time = 0;
    if (!timeNums.empty()) {
        if (timeNums.size() > 3)
            return false;
        long h = timeNums[0], mi = timeNums.size() > 1 ? timeNums[1] : 0,
             s = timeNums.size() > 2 ? timeNums[2] : 0;
        if (ampm) {
            if (h < 1 || h > 12)
                return false;
            h = h % 12 + (ampm == 2 ? 12 : 0);
        }
        if (h > 23 || mi > 59 || s > 59)
            return false;
        time = double(h * 3600 + mi * 60 + s) / 86400.0;
    } else if (dateNums.empty() && !month) {
        return false;
    }
    serial = day < 0 ? day - time : day + time;
    return true;
}

std::u16string toString(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.tag()) {
    case Variant::Tag::Empty: return {};
    case Variant::Tag::Null: raise(err::InvalidUseOfNull);
    case Variant::Tag::Boolean: return v.asBool() ? u"True" : u"False";
    case Variant::Tag::Byte: return formatDouble(v.asByte());
    case Variant::Tag::Integer: return formatDouble(v.asInteger());
    case Variant::Tag::Long: return formatDouble(v.asLong());
    case Variant::Tag::Single: return formatSingle(v.asSingle());
    case Variant::Tag::Double: return formatDouble(v.asDouble());
    case Variant::Tag::Currency: return formatCurrency(v.asCurrency());
    case Variant::Tag::Date: return formatDate(v.asDate());
    case Variant::Tag::String: return std::u16string(v.text());
    case Variant::Tag::Error: return u"Error " + formatDouble(v.asError());
    case Variant::Tag::Object:
    case Variant::Tag::Array:
    case Variant::Tag::Ref: break;
    }
    raise(err::TypeMismatch);
}

double toDouble(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.tag()) {
    case Variant::Tag::Empty: return 0;
    case Variant::Tag::Null: raise(err::InvalidUseOfNull);
    case Variant::Tag::Boolean: return v.asBool() ? -1 : 0;
    case Variant::Tag::Byte: return v.asByte();
    case Variant::Tag::Integer: return v.asInteger();
    case Variant::Tag::Long: return v.asLong();
    case Variant::Tag::Single: return v.asSingle();
    case Variant::Tag::Double: return v.asDouble();
    case Variant::Tag::Currency: return double(v.asCurrency()) / 10000.0;
    case Variant::Tag::Date: return v.asDate();
    case Variant::Tag::String: {
        double d;
        if (parseNumber(v.text(), d))
            return d;
        break;
    }
    default: break;
    }
    raise(err::TypeMismatch);
}

int32_t toLong(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.tag()) {
    case Variant::Tag::Integer: return v.asInteger();
    case Variant::Tag::Long: return v.asLong();
    case Variant::Tag::Boolean: return v.asBool() ? -1 : 0;
    case Variant::Tag::Byte: return v.asByte();
    case Variant::Tag::Empty: return 0;
    default: break;
    }
    const double d = roundHalfEven(toDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        raise(err::Overflow);
    return int32_t(d);
}

int16_t toInteger(const Variant& v) {
    const int32_t l = toLong(v);
    if (l < -32768 || l > 32767)
        raise(err::Overflow);
    return int16_t(l);
}

bool toBool(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.tag()) {
    case Variant::Tag::Boolean: return v.asBool();
    case Variant::Tag::Empty: return false;
    case Variant::Tag::Null: raise(err::InvalidUseOfNull);
    case Variant::Tag::String: {
        if (sameName(v.text(), u"true") || sameName(v.text(), u"#true#"))
            return true;
        if (sameName(v.text(), u"false") || sameName(v.text(), u"#false#"))
            return false;
        double d;
        if (parseNumber(v.text(), d))
            return d != 0;
        raise(err::TypeMismatch);
    }
    case Variant::Tag::Object:
    case Variant::Tag::Array:
    case Variant::Tag::Error: raise(err::TypeMismatch);
    default: return toDouble(v) != 0;
    }
}

std::u16string typeName(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.tag()) {
    case Variant::Tag::Empty: return u"Empty";
    case Variant::Tag::Null: return u"Null";
    case Variant::Tag::Boolean: return u"Boolean";
    case Variant::Tag::Byte: return u"Byte";
    case Variant::Tag::Integer: return u"Integer";
    case Variant::Tag::Long: return u"Long";
    case Variant::Tag::Single: return u"Single";
    case Variant::Tag::Double: return u"Double";
    case Variant::Tag::Currency: return u"Currency";
    case Variant::Tag::Date: return u"Date";
    case Variant::Tag::String: return u"String";
    case Variant::Tag::Object: return v.asObject() ? v.asObject()->typeName() : u"Nothing";
    case Variant::Tag::Array: return u"Variant()";
    case Variant::Tag::Error: return u"Error";
    case Variant::Tag::Ref: break;
    }
    return u"Empty";
}

} // namespace vbs
