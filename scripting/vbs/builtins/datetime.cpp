// Date and time functions, with United States English names and formats.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vbs::builtins {

namespace {

constexpr double kFirstDate = -657434.0; // 1 January 100
constexpr double kLastDate = 2958466.0;  // the day after 31 December 9999

const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",
                                     u"May",     u"June",     u"July",      u"August",
                                     u"September", u"October", u"November", u"December"};
const char16_t* const kDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                  u"Thursday", u"Friday", u"Saturday"};

// A date as whole days and seconds into the day. The stored number of a date before
// 1900 counts its time of day away from zero: -1.25 is 29 December 1899, 6:00 AM.
struct DayTime {
    long long day = 0;
    long long seconds = 0;
};

DayTime split(double serial) {
    DayTime t;
    const double whole = std::trunc(serial);
    t.seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    t.day = static_cast<long long>(whole);
    if (t.seconds >= 86400) {
        t.seconds -= 86400;
        t.day += serial < 0 ? -1 : 1;
    }
    return t;
}

double join(long long day, long long seconds) {
    day += seconds >= 0 ? seconds / 86400 : -((86399 - seconds) / 86400);
    seconds -= (seconds >= 0 ? seconds / 86400 : -((86399 - seconds) / 86400)) * 86400;
    const double fraction = double(seconds) / 86400.0;
    return day < 0 ? double(day) - fraction : double(day) + fraction;
}

// A result outside the years 100 to 9999 is an invalid argument.
Variant dateResult(double serial) {
    if (!(serial >= kFirstDate && serial < kLastDate))
        raise(err::InvalidCall);
    return Variant::date(serial);
}

// A date argument as CDate reads it; Null raises 94.
double dateArg(CallContext& c, const Variant& arg) {
    const Variant v = scalar(c, arg);
    double serial;
    switch (v.tag()) {
    case Tag::Date: serial = v.asDate(); break; // arithmetic can leave the range
    case Tag::Null: raise(err::InvalidUseOfNull);
    case Tag::String:
        if (!parseDate(v.text(), serial) && !parseNumber(v.text(), serial))
            raise(err::TypeMismatch);
        break;
    default: serial = toDouble(v); break;
    }
    if (!(serial >= kFirstDate && serial < kLastDate))
        raise(err::Overflow);
    return serial;
}

struct Parts {
    int year, month, day, hour, minute, second;
};

Parts parts(double serial) {
    Parts p;
    dateParts(serial, p.year, p.month, p.day, p.hour, p.minute, p.second);
    return p;
}

// 1 for Sunday ... 7 for Saturday.
int weekdayOf(long long day) { return int(((day % 7) + 7 + 6) % 7) + 1; }

// The first-day-of-week argument: 0 is the system's (Sunday), 1 to 7 a day.
int firstDayArg(CallContext& c, const Args& a, std::size_t i) {
    if (!given(a, i))
        return 1;
    const int32_t d = longArg(c, a[i]);
    if (d < 0 || d > 7)
        raise(err::InvalidCall);
    return d == 0 ? 1 : d;
}

int firstWeekArg(CallContext& c, const Args& a, std::size_t i) {
    if (!given(a, i))
        return 1;
    const int32_t w = longArg(c, a[i]);
    if (w < 0 || w > 3)
        raise(err::InvalidCall);
    return w == 0 ? 1 : w;
}

// Week of the year under the first-week rule: 1 the week of 1 January, 2 the first
// week with four days of the new year, 3 the first full week.
int weekOfYear(long long day, int year, int firstDay, int firstWeek) {
    for (int y = year; y >= year - 1; --y) {
        const long long jan1 = static_cast<long long>(dateSerial(y, 1, 1));
        const int offset = (weekdayOf(jan1) - firstDay + 7) % 7;
        long long start = jan1 - offset;
        if ((firstWeek == 2 && offset > 3) || (firstWeek == 3 && offset > 0))
            start += 7;
        if (day >= start)
            return int((day - start) / 7 + 1);
    }
    return 1;
}

std::u16string digits2(int n) {
    return {char16_t(u'0' + n / 10 % 10), char16_t(u'0' + n % 10)};
}

std::u16string number(long long n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string longTime(const Parts& p) {
    return number(p.hour % 12 == 0 ? 12 : p.hour % 12) + u":" + digits2(p.minute) + u":" +
           digits2(p.second) + (p.hour < 12 ? u" AM" : u" PM");
}

std::u16string shortDate(const Parts& p) {
    return number(p.month) + u"/" + number(p.day) + u"/" + number(p.year);
}

// Now, Date, Time, Timer ------------------------------------------------------------

struct Clock {
    double serial;  // local date and time, whole seconds
    double seconds; // seconds since local midnight, with the fraction
};

Clock now() {
    const auto tp = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    const double frac =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() %
               1000) /
        1000.0;
    const long long secs = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return {dateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + double(secs) / 86400.0,
            double(secs) + frac};
}

Variant fnNow(CallContext&, Args) { return Variant::date(now().serial); }
Variant fnDate(CallContext&, Args) { return Variant::date(std::floor(now().serial)); }
Variant fnTime(CallContext&, Args) {
    const double s = now().serial;
    return Variant::date(s - std::floor(s));
}
// Hundredths of a second, as the platform's timer gives them.
Variant fnTimer(CallContext&, Args) {
    return Variant::single(float(std::floor(now().seconds * 100.0) / 100.0));
}

// Building and taking apart ------------------------------------------------------------

Variant fnDateSerial(CallContext& c, Args a) {
    int32_t year = longArg(c, a[0]);
    const int32_t month = longArg(c, a[1]);
    const int32_t day = longArg(c, a[2]);
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    if (year < -9999 || year > 9999)
        raise(err::InvalidCall);
    const double serial = dateSerial(year, 1, 1);
    // Months and days beyond their range carry over, as DateSerial(2000, 14, 2) is
    // 2 February 2001; negative values count back.
    const long long months = (long long)(month - 1);
    const int y = int(year + (months >= 0 ? months / 12 : -((11 - months) / 12)));
    const int m = int(((months % 12) + 12) % 12) + 1;
    (void)serial;
    return dateResult(dateSerial(y, m, 1) + double(day) - 1.0);
}

Variant fnTimeSerial(CallContext& c, Args a) {
    const long long h = longArg(c, a[0]);
    const long long m = longArg(c, a[1]);
    const long long s = longArg(c, a[2]);
    return dateResult(join(0, h * 3600 + m * 60 + s));
}

Variant fnDateValue(CallContext& c, Args a) {
    return Variant::date(double(split(dateArg(c, a[0])).day));
}

Variant fnTimeValue(CallContext& c, Args a) {
    return Variant::date(double(split(dateArg(c, a[0])).seconds) / 86400.0);
}

template <int Parts::*Field>
Variant fnPart(CallContext& c, Args a) {
    if (scalar(c, a[0]).isNull())
        return Variant::null();
    return Variant::integer(int16_t(parts(dateArg(c, a[0])).*Field));
}

Variant fnWeekday(CallContext& c, Args a) {
    const int first = firstDayArg(c, a, 1);
    if (scalar(c, a[0]).isNull())
        return Variant::null();
    const int wd = weekdayOf(split(dateArg(c, a[0])).day);
    return Variant::integer(int16_t((wd - first + 7) % 7 + 1));
}

Variant fnWeekdayName(CallContext& c, Args a) {
    const int32_t wd = longArg(c, a[0]);
    const bool abbreviate = given(a, 1) && toBool(scalar(c, a[1]));
    const int first = firstDayArg(c, a, 2);
    if (wd < 1 || wd > 7)
        raise(err::InvalidCall);
    std::u16string name = kDays[(wd - 1 + first - 1) % 7];
    return Variant::string(abbreviate ? name.substr(0, 3) : name);
}

Variant fnMonthName(CallContext& c, Args a) {
    const bool abbreviate = given(a, 1) && toBool(scalar(c, a[1]));
    const int32_t m = longArg(c, a[0]);
    if (m < 1 || m > 12)
        raise(err::InvalidCall);
    std::u16string name = kMonths[m - 1];
    return Variant::string(abbreviate ? name.substr(0, 3) : name);
}

// Arithmetic -----------------------------------------------------------------------------

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Unit unitArg(CallContext& c, const Variant& v) {
    const std::u16string s = lowerName(toString(scalar(c, v)));
    static const std::pair<const char16_t*, Unit> kUnits[] = {
        {u"yyyy", Unit::Year}, {u"q", Unit::Quarter},   {u"m", Unit::Month},
        {u"y", Unit::DayOfYear}, {u"d", Unit::Day},     {u"w", Unit::Weekday},
        {u"ww", Unit::Week},   {u"h", Unit::Hour},      {u"n", Unit::Minute},
        {u"s", Unit::Second}};
    for (const auto& [name, unit] : kUnits)
        if (s == name)
            return unit;
    raise(err::InvalidCall);
}

Variant fnDateAdd(CallContext& c, Args a) {
    const Unit unit = unitArg(c, a[0]);
    const long long n = longArg(c, a[1]);
    if (scalar(c, a[2]).isNull())
        return Variant::null();
    const double serial = dateArg(c, a[2]);
    const DayTime t = split(serial);
    switch (unit) {
    case Unit::Year:
    case Unit::Quarter:
    case Unit::Month: {
        const long long months = n * (unit == Unit::Year ? 12 : unit == Unit::Quarter ? 3 : 1);
        const Parts p = parts(serial);
        const long long total = (long long)p.year * 12 + (p.month - 1) + months;
        if (total < 100 * 12 || total > 9999 * 12 + 11)
            raise(err::InvalidCall);
        const int y = int(total / 12), m = int(total % 12) + 1;
        // The day stays, or becomes the last of a shorter month.
        const int last = int(dateSerial(y, m + 1, 1) - dateSerial(y, m, 1));
        return dateResult(join((long long)dateSerial(y, m, std::min(p.day, last)), t.seconds));
    }
    case Unit::DayOfYear:
    case Unit::Day:
    case Unit::Weekday: return dateResult(join(t.day + n, t.seconds));
    case Unit::Week: return dateResult(join(t.day + 7 * n, t.seconds));
    case Unit::Hour: return dateResult(join(t.day, t.seconds + 3600 * n));
    case Unit::Minute: return dateResult(join(t.day, t.seconds + 60 * n));
    case Unit::Second: return dateResult(join(t.day, t.seconds + n));
    }
    raise(err::InvalidCall);
}

Variant fnDateDiff(CallContext& c, Args a) {
    const Unit unit = unitArg(c, a[0]);
    const int first = firstDayArg(c, a, 3);
    firstWeekArg(c, a, 4);
    if (scalar(c, a[1]).isNull() || scalar(c, a[2]).isNull())
        return Variant::null();
    const double s1 = dateArg(c, a[1]), s2 = dateArg(c, a[2]);
    const DayTime t1 = split(s1), t2 = split(s2);
    const Parts p1 = parts(s1), p2 = parts(s2);
    long long diff = 0;
    switch (unit) {
    case Unit::Year: diff = p2.year - p1.year; break;
    case Unit::Quarter:
        diff = (p2.year * 4LL + (p2.month - 1) / 3) - (p1.year * 4LL + (p1.month - 1) / 3);
        break;
    case Unit::Month: diff = (p2.year * 12LL + p2.month) - (p1.year * 12LL + p1.month); break;
    case Unit::DayOfYear:
    case Unit::Day: diff = t2.day - t1.day; break;
    case Unit::Weekday: diff = (t2.day - t1.day) / 7; break;
    case Unit::Week: {
        // Weeks started between the two dates: count first days of the week crossed.
        auto weekStart = [first](long long d) { return d - (weekdayOf(d) - first + 7) % 7; };
        diff = (weekStart(t2.day) - weekStart(t1.day)) / 7;
        break;
    }
    case Unit::Hour:
        diff = (t2.day * 24 + t2.seconds / 3600) - (t1.day * 24 + t1.seconds / 3600);
        break;
    case Unit::Minute:
        diff = (t2.day * 1440 + t2.seconds / 60) - (t1.day * 1440 + t1.seconds / 60);
        break;
    case Unit::Second: diff = (t2.day * 86400 + t2.seconds) - (t1.day * 86400 + t1.seconds); break;
    }
    if (diff < INT32_MIN || diff > INT32_MAX)
        raise(err::Overflow);
    return Variant::longValue(int32_t(diff));
}

Variant fnDatePart(CallContext& c, Args a) {
    const Unit unit = unitArg(c, a[0]);
    const int first = firstDayArg(c, a, 2);
    const int firstWeek = firstWeekArg(c, a, 3);
    if (scalar(c, a[1]).isNull())
        return Variant::null();
    const double serial = dateArg(c, a[1]);
    const DayTime t = split(serial);
    const Parts p = parts(serial);
    int value = 0;
    switch (unit) {
    case Unit::Year: value = p.year; break;
    case Unit::Quarter: value = (p.month - 1) / 3 + 1; break;
    case Unit::Month: value = p.month; break;
    case Unit::DayOfYear: value = int(t.day - (long long)dateSerial(p.year, 1, 1)) + 1; break;
    case Unit::Day: value = p.day; break;
    case Unit::Weekday: value = (weekdayOf(t.day) - first + 7) % 7 + 1; break;
    case Unit::Week: value = weekOfYear(t.day, p.year, first, firstWeek); break;
    case Unit::Hour: value = p.hour; break;
    case Unit::Minute: value = p.minute; break;
    case Unit::Second: value = p.second; break;
    }
    return Variant::integer(int16_t(value));
}

// Formatting -----------------------------------------------------------------------------

Variant fnFormatDateTime(CallContext& c, Args a) {
    if (scalar(c, a[0]).isNull())
        raise(err::TypeMismatch);
    int32_t format = 0;
    if (given(a, 1)) {
        format = longArg(c, a[1]);
        if (format < 0 || format > 4)
            raise(err::InvalidCall);
    }
    const double serial = dateArg(c, a[0]);
    const Parts p = parts(serial);
    switch (format) {
    case 1: {
        const int wd = weekdayOf(split(serial).day);
        return Variant::string(std::u16string(kDays[wd - 1]) + u", " + kMonths[p.month - 1] +
                               u" " + number(p.day) + u", " + number(p.year));
    }
    case 2: return Variant::string(shortDate(p));
    case 3: return Variant::string(longTime(p));
    case 4: return Variant::string(digits2(p.hour) + u":" + digits2(p.minute));
    default: return Variant::string(formatDate(serial));
    }
}

// The United States English number format: "-1,234.50", leading zero, grouping by
// threes. Halves round away from zero, as the platform's formatting does.
struct NumberStyle {
    int digits = 2;
    bool leadingZero = true;
    bool parens = false;
    bool group = true;
};

std::u16string formatNumber(double value, const NumberStyle& st, bool& negative) {
    // Fifteen significant digits, the precision the language shows Doubles with.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string mant;
    for (const char* q = buf; *q && *q != 'e'; ++q)
        if (*q != '.')
            mant.push_back(*q);
    const int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    // mant holds digit i at the decimal position exp10 - i. Keep digits down to
    // position -digits and round on the next one.
    const int keep = exp10 + 1 + st.digits; // number of mantissa digits kept
    std::string kept;
    if (keep > 0) {
        kept = mant.substr(0, std::size_t(std::min<int>(keep, int(mant.size()))));
        while (int(kept.size()) < keep)
            kept.push_back('0');
    }
    bool roundUp = keep >= 0 && keep < int(mant.size()) && mant[std::size_t(keep)] >= '5';
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9')
            kept[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++kept[std::size_t(i)];
        } else {
            kept.insert(kept.begin(), '1');
        }
    }
    // Lay the kept digits out around the decimal point.
    std::string whole, frac;
    const int total = int(kept.size());
    const int fracStart = total - st.digits; // index of the first fraction digit
    for (int i = 0; i < total; ++i)
        (i < fracStart ? whole : frac).push_back(kept[std::size_t(i)]);
    while (int(frac.size()) < st.digits)
        frac.insert(frac.begin(), '0');
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string("0") : whole.substr(firstDigit);
    bool allZero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
    negative = value < 0 && !allZero;
    std::string grouped;
    if (whole == "0" && !st.leadingZero && st.digits > 0) {
        grouped = "";
    } else if (st.group) {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i && (whole.size() - i) % 3 == 0)
                grouped.push_back(',');
            grouped.push_back(whole[i]);
        }
    } else {
        grouped = whole;
    }
    std::string out = grouped;
    if (st.digits > 0) {
        out.push_back('.');
        out += frac;
    }
    return std::u16string(out.begin(), out.end());
}

// A tri-state argument: -1 true, 0 false, -2 the regional default.
bool triState(CallContext& c, const Args& a, std::size_t i, bool regional) {
    if (!given(a, i))
        return regional;
    const int32_t v = longArg(c, a[i]);
    if (v == -2)
        return regional;
    return v != 0;
}

NumberStyle styleArgs(CallContext& c, const Args& a, bool parensDefault) {
    NumberStyle st;
    if (given(a, 1)) {
        const int32_t d = longArg(c, a[1]);
        if (d < -1 || d > 255)
            raise(err::InvalidCall);
        if (d >= 0)
            st.digits = d;
    }
    st.leadingZero = triState(c, a, 2, true);
    st.parens = triState(c, a, 3, parensDefault);
    st.group = triState(c, a, 4, true);
    return st;
}

double formatValue(CallContext& c, const Variant& arg, double scale = 1.0) {
    const Variant v = scalar(c, arg);
    if (v.isNull())
        raise(err::TypeMismatch);
    const double d = toDouble(v) * scale;
    if (!std::isfinite(d))
        raise(err::Overflow);
    return d;
}

Variant formatted(const std::u16string& body, bool negative, bool parens,
                  const std::u16string& prefix, const std::u16string& suffix) {
    if (!negative)
        return Variant::string(prefix + body + suffix);
    if (parens)
        return Variant::string(u"(" + prefix + body + suffix + u")");
    return Variant::string(u"-" + prefix + body + suffix);
}

Variant fnFormatNumber(CallContext& c, Args a) {
    const double v = formatValue(c, a[0]);
    const NumberStyle st = styleArgs(c, a, false);
    bool negative;
    const std::u16string body = formatNumber(v, st, negative);
    return formatted(body, negative, st.parens, u"", u"");
}

// Negative amounts are shown in parentheses unless told otherwise.
Variant fnFormatCurrency(CallContext& c, Args a) {
    const double v = formatValue(c, a[0]);
    const NumberStyle st = styleArgs(c, a, true);
    bool negative;
    const std::u16string body = formatNumber(v, st, negative);
    return formatted(body, negative, st.parens, u"$", u"");
}

Variant fnFormatPercent(CallContext& c, Args a) {
    const double v = formatValue(c, a[0], 100.0);
    const NumberStyle st = styleArgs(c, a, false);
    bool negative;
    const std::u16string body = formatNumber(v, st, negative);
    return formatted(body, negative, st.parens, u"", u"%");
}

// Constants ---------------------------------------------------------------------------------

#define VBS_INT_CONSTANT(fn, value)                                                            \
    Variant fn(CallContext&, Args) { return Variant::integer(value); }
VBS_INT_CONSTANT(cSunday, 1)
VBS_INT_CONSTANT(cMonday, 2)
VBS_INT_CONSTANT(cTuesday, 3)
VBS_INT_CONSTANT(cWednesday, 4)
VBS_INT_CONSTANT(cThursday, 5)
VBS_INT_CONSTANT(cFriday, 6)
VBS_INT_CONSTANT(cSaturday, 7)
VBS_INT_CONSTANT(cZero, 0)
VBS_INT_CONSTANT(cOne, 1)
VBS_INT_CONSTANT(cTwo, 2)
VBS_INT_CONSTANT(cThree, 3)
VBS_INT_CONSTANT(cFour, 4)
#undef VBS_INT_CONSTANT

const Builtin kDateTime[] = {
    {u"Now", fnNow, 0, 0},
    {u"Date", fnDate, 0, 0},
    {u"Time", fnTime, 0, 0},
    {u"Timer", fnTimer, 0, 0},
    {u"DateSerial", fnDateSerial, 3, 3},
    {u"TimeSerial", fnTimeSerial, 3, 3},
    {u"DateValue", fnDateValue, 1, 1},
    {u"TimeValue", fnTimeValue, 1, 1},
    {u"Year", fnPart<&Parts::year>, 1, 1},
    {u"Month", fnPart<&Parts::month>, 1, 1},
    {u"Day", fnPart<&Parts::day>, 1, 1},
    {u"Hour", fnPart<&Parts::hour>, 1, 1},
    {u"Minute", fnPart<&Parts::minute>, 1, 1},
    {u"Second", fnPart<&Parts::second>, 1, 1},
    {u"Weekday", fnWeekday, 1, 2},
    {u"WeekdayName", fnWeekdayName, 1, 3},
    {u"MonthName", fnMonthName, 1, 2},
    {u"DateAdd", fnDateAdd, 3, 3},
    {u"DateDiff", fnDateDiff, 3, 5},
    {u"DatePart", fnDatePart, 2, 4},
    {u"FormatDateTime", fnFormatDateTime, 1, 2},
    {u"FormatNumber", fnFormatNumber, 1, 5},
    {u"FormatCurrency", fnFormatCurrency, 1, 5},
    {u"FormatPercent", fnFormatPercent, 1, 5},
    {u"vbSunday", cSunday, 0, 0},
    {u"vbMonday", cMonday, 0, 0},
    {u"vbTuesday", cTuesday, 0, 0},
    {u"vbWednesday", cWednesday, 0, 0},
    {u"vbThursday", cThursday, 0, 0},
    {u"vbFriday", cFriday, 0, 0},
    {u"vbSaturday", cSaturday, 0, 0},
    {u"vbUseSystemDayOfWeek", cZero, 0, 0},
    {u"vbUseSystem", cZero, 0, 0},
    {u"vbFirstJan1", cOne, 0, 0},
    {u"vbFirstFourDays", cTwo, 0, 0},
    {u"vbFirstFullWeek", cThree, 0, 0},
    {u"vbGeneralDate", cZero, 0, 0},
    {u"vbLongDate", cOne, 0, 0},
    {u"vbShortDate", cTwo, 0, 0},
    {u"vbLongTime", cThree, 0, 0},
    {u"vbShortTime", cFour, 0, 0},
};

} // namespace

std::span<const Builtin> datetime() { return kDateTime; }

} // namespace vbs::builtins
