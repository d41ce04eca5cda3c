// String functions.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/support.h"

#include <algorithm>

namespace vbs::builtins {

char16_t lowerChar(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs: even upper, odd lower, except the runs that start on an odd letter.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? char16_t(c + 1) : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c == 0x130 ? u'i' : c;
        if (c == 0x178)
            return 0xFF;
        return (c & 1) ? c : char16_t(c + 1);
    }
    return c;
}

char16_t upperChar(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : char16_t(c - 1);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c == 0x131 ? u'I' : c;
        return (c & 1) ? char16_t(c - 1) : c;
    }
    return c;
}

static bool sameChar(char16_t a, char16_t b, bool text) {
    return a == b || (text && lowerChar(a) == lowerChar(b));
}

std::size_t findText(std::u16string_view hay, std::u16string_view needle, std::size_t from,
                     bool text) {
    if (!text)
        return hay.find(needle, from);
    if (needle.size() > hay.size())
        return std::u16string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && sameChar(hay[i + k], needle[k], true))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::u16string_view::npos;
}

std::size_t findTextReverse(std::u16string_view hay, std::u16string_view needle,
                            std::size_t end, bool text) {
    if (needle.size() > end)
        return std::u16string_view::npos;
    for (std::size_t i = end - needle.size() + 1; i-- > 0;) {
        std::size_t k = 0;
        while (k < needle.size() && sameChar(hay[i + k], needle[k], text))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::u16string_view::npos;
}

int compareText(std::u16string_view a, std::u16string_view b, bool text) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = text ? lowerChar(a[i]) : a[i];
        const char16_t y = text ? lowerChar(b[i]) : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Variant makeArray(CallContext& c, std::vector<Variant> items) {
    const int32_t upper = int32_t(items.size()) - 1;
    ArrayData* arr = c.interp.newArray(std::span<const int32_t>(&upper, 1));
    for (std::size_t i = 0; i < items.size(); ++i)
        arr->items[i] = std::move(items[i]);
    return Variant::array(arr);
}

namespace {

// The text of a string argument; Null raises 94.
std::u16string textArg(CallContext& c, const Variant& v) { return toString(scalar(c, v)); }

Variant stringResult(CallContext& c, std::u16string s) {
    c.interp.checkString(s.size());
    return Variant::string(std::move(s));
}

// A length or count argument: Null 94, negative 5.
int32_t lengthArg(CallContext& c, const Variant& v) {
    const int32_t n = longArg(c, v);
    if (n < 0)
        raise(err::InvalidCall);
    return n;
}

Variant fnLen(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    if (v.isString())
        return Variant::longValue(int32_t(v.text().size()));
    return Variant::longValue(int32_t(toString(v).size()));
}

Variant fnLeft(CallContext& c, Args a) {
    const int32_t n = lengthArg(c, a[1]);
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    const std::u16string s = toString(v);
    return Variant::string(std::u16string_view(s).substr(0, std::size_t(n)));
}

Variant fnRight(CallContext& c, Args a) {
    const int32_t n = lengthArg(c, a[1]);
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    const std::u16string s = toString(v);
    const std::size_t take = std::min(s.size(), std::size_t(n));
    return Variant::string(std::u16string_view(s).substr(s.size() - take));
}

Variant fnMid(CallContext& c, Args a) {
    // Null is checked before anything is converted: Mid("x", "a", Null) raises 94.
    if (given(a, 2) && scalar(c, a[2]).isNull())
        raise(err::InvalidUseOfNull);
    const int32_t start = longArg(c, a[1]);
    const int32_t length = given(a, 2) ? longArg(c, a[2]) : -1;
    if (start < 1 || (given(a, 2) && length < 0))
        raise(err::InvalidCall);
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    const std::u16string s = toString(v);
    if (std::size_t(start) > s.size())
        return Variant::string(std::u16string());
    const std::size_t count = length < 0 ? std::u16string::npos : std::size_t(length);
    return Variant::string(std::u16string_view(s).substr(std::size_t(start - 1), count));
}

Variant fnInStr(CallContext& c, Args a) {
    // InStr([start,] string1, string2[, compare]): with three or four arguments the
    // first is the start.
    std::size_t first = 0;
    int32_t start = 1;
    if (a.size() >= 3) {
        first = 1;
        if (given(a, 0)) {
            start = longArg(c, a[0]);
            if (start < 1)
                raise(err::InvalidCall);
        }
    }
    const bool text = a.size() == 4 ? textCompareArg(c, a, 3) : false;
    const Variant s1 = scalar(c, a[first]);
    const Variant s2 = scalar(c, a[first + 1]);
    if (s1.isNull() || s2.isNull())
        return Variant::null();
    const std::u16string hay = toString(s1), needle = toString(s2);
    if (std::size_t(start) > hay.size())
        return Variant::longValue(0);
    if (needle.empty())
        return Variant::longValue(start);
    const std::size_t at = findText(hay, needle, std::size_t(start - 1), text);
    return Variant::longValue(at == std::u16string::npos ? 0 : int32_t(at + 1));
}

Variant fnInStrRev(CallContext& c, Args a) {
    const Variant s1 = scalar(c, a[0]);
    const Variant s2 = scalar(c, a[1]);
    if (s1.isNull() || s2.isNull())
        raise(err::InvalidUseOfNull);
    int32_t start = -1;
    if (given(a, 2)) {
        start = longArg(c, a[2]);
        if (start == 0 || start < -1)
            raise(err::InvalidCall);
    }
    const bool text = textCompareArg(c, a, 3);
    const std::u16string hay = toString(s1), needle = toString(s2);
    if (start == -1)
        start = int32_t(hay.size());
    if (hay.empty() || std::size_t(start) > hay.size())
        return Variant::longValue(0);
    if (needle.empty())
        return Variant::longValue(start);
    const std::size_t at = findTextReverse(hay, needle, std::size_t(start), text);
    return Variant::longValue(at == std::u16string::npos ? 0 : int32_t(at + 1));
}

Variant mapCase(CallContext& c, Args a, char16_t (*map)(char16_t)) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    std::u16string s = toString(v);
    for (char16_t& ch : s)
        ch = map(ch);
    return Variant::string(std::move(s));
}

Variant fnLCase(CallContext& c, Args a) { return mapCase(c, a, lowerChar); }
Variant fnUCase(CallContext& c, Args a) { return mapCase(c, a, upperChar); }

// Only the space character is trimmed, not tabs or line breaks.
Variant trim(CallContext& c, Args a, bool left, bool right) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    const std::u16string s = toString(v);
    std::size_t b = 0, e = s.size();
    while (left && b < e && s[b] == u' ')
        ++b;
    while (right && e > b && s[e - 1] == u' ')
        --e;
    return Variant::string(std::u16string_view(s).substr(b, e - b));
}

Variant fnLTrim(CallContext& c, Args a) { return trim(c, a, true, false); }
Variant fnRTrim(CallContext& c, Args a) { return trim(c, a, false, true); }
Variant fnTrim(CallContext& c, Args a) { return trim(c, a, true, true); }

Variant fnSpace(CallContext& c, Args a) {
    const int32_t n = lengthArg(c, a[0]);
    c.interp.checkString(std::size_t(n));
    return Variant::string(std::u16string(std::size_t(n), u' '));
}

// The Western Windows code page's characters 128 to 159, as Chr gives them.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Variant fnString(CallContext& c, Args a) {
    const Variant count = scalar(c, a[0]);
    const Variant ch = scalar(c, a[1]);
    if (count.isNull() || ch.isNull())
        return Variant::null();
    char16_t fill;
    if (ch.isString()) {
        if (ch.text().empty())
            raise(err::InvalidCall);
        fill = ch.text()[0];
    } else {
        int32_t code = toLong(ch);
        if (code < 0)
            raise(err::InvalidCall);
        code %= 256;
        fill = code >= 128 && code < 160 ? kCp1252High[code - 128] : char16_t(code);
    }
    const int32_t n = toLong(count);
    if (n < 0)
        raise(err::InvalidCall);
    c.interp.checkString(std::size_t(n));
    return Variant::string(std::u16string(std::size_t(n), fill));
}

Variant fnStrComp(CallContext& c, Args a) {
    const bool text = textCompareArg(c, a, 2);
    const Variant s1 = scalar(c, a[0]);
    const Variant s2 = scalar(c, a[1]);
    if (s1.isNull() || s2.isNull())
        return Variant::null();
    return Variant::integer(int16_t(compareText(toString(s1), toString(s2), text)));
}

Variant fnStrReverse(CallContext& c, Args a) {
    std::u16string s = textArg(c, a[0]);
    std::reverse(s.begin(), s.end());
    return Variant::string(std::move(s));
}

Variant fnReplace(CallContext& c, Args a) {
    const Variant expr = scalar(c, a[0]);
    const Variant find = scalar(c, a[1]);
    const Variant with = scalar(c, a[2]);
    if (expr.isNull() || find.isNull() || with.isNull())
        raise(err::InvalidUseOfNull);
    int32_t start = 1, count = -1;
    if (given(a, 3)) {
        start = longArg(c, a[3]);
        if (start < 1)
            raise(err::InvalidCall);
    }
    if (given(a, 4)) {
        count = longArg(c, a[4]);
        if (count < -1)
            raise(err::InvalidCall);
    }
    const bool text = textCompareArg(c, a, 5);
    const std::u16string s = toString(expr), f = toString(find), r = toString(with);
    if (std::size_t(start) > s.size())
        return Variant::string(std::u16string());
    const std::u16string_view rest = std::u16string_view(s).substr(std::size_t(start - 1));
    if (f.empty() || count == 0)
        return Variant::string(rest);
    std::u16string out;
    std::size_t pos = 0;
    int32_t done = 0;
    while (count < 0 || done < count) {
        const std::size_t at = findText(rest, f, pos, text);
        if (at == std::u16string::npos)
            break;
        out.append(rest.substr(pos, at - pos));
        out += r;
        c.interp.checkString(out.size());
        pos = at + f.size();
        ++done;
    }
    out.append(rest.substr(pos));
    return stringResult(c, std::move(out));
}

Variant fnSplit(CallContext& c, Args a) {
    const Variant expr = scalar(c, a[0]);
    const Variant delim = given(a, 1) ? scalar(c, a[1]) : Variant::string(std::u16string(u" "));
    if (expr.isNull() || delim.isNull())
        raise(err::InvalidUseOfNull);
    int32_t count = -1;
    if (given(a, 2)) {
        count = longArg(c, a[2]);
        if (count < -1)
            raise(err::InvalidCall);
    }
    const bool text = textCompareArg(c, a, 3);
    const std::u16string s = toString(expr), d = toString(delim);
    std::vector<Variant> parts;
    if (s.empty() || count == 0)
        return makeArray(c, std::move(parts));
    if (d.empty())
        return makeArray(c, {Variant::string(s)});
    std::size_t pos = 0;
    while (count < 0 || int32_t(parts.size()) < count - 1) {
        const std::size_t at = findText(s, d, pos, text);
        if (at == std::u16string::npos)
            break;
        parts.push_back(Variant::string(std::u16string_view(s).substr(pos, at - pos)));
        pos = at + d.size();
    }
    parts.push_back(Variant::string(std::u16string_view(s).substr(pos)));
    return makeArray(c, std::move(parts));
}

const ArrayData& listArg(const Variant& v) {
    const Variant& list = v.deref();
    if (!list.isArray())
        raise(err::TypeMismatch);
    if (list.asArray()->upper.size() != 1)
        raise(err::SubscriptOutOfRange);
    return *list.asArray();
}

Variant fnJoin(CallContext& c, Args a) {
    const ArrayData& list = listArg(a[0]);
    std::u16string d = u" ";
    if (given(a, 1))
        d = textArg(c, a[1]);
    std::u16string out;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (i)
            out += d;
        out += toString(scalar(c, list.items[i]));
        c.interp.checkString(out.size());
    }
    return Variant::string(std::move(out));
}

Variant fnFilter(CallContext& c, Args a) {
    const ArrayData& list = listArg(a[0]);
    const Variant value = scalar(c, a[1]);
    if (value.isNull())
        raise(err::InvalidUseOfNull);
    const bool include = given(a, 2) ? toBool(scalar(c, a[2])) : true;
    const bool text = textCompareArg(c, a, 3);
    const std::u16string needle = toString(value);
    std::vector<Variant> kept;
    for (const Variant& item : list.items) {
        std::u16string s = toString(scalar(c, item));
        const bool found = findText(s, needle, 0, text) != std::u16string::npos;
        if (found == include)
            kept.push_back(Variant::string(std::move(s)));
    }
    return makeArray(c, std::move(kept));
}

bool unreserved(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ||
           ch == u'@' || ch == u'*' || ch == u'_' || ch == u'+' || ch == u'-' || ch == u'.' ||
           ch == u'/';
}

Variant fnEscape(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    for (char16_t ch : toString(v)) {
        if (unreserved(ch)) {
            out += ch;
        } else if (ch < 256) {
            out += {u'%', kHex[ch >> 4], kHex[ch & 15]};
        } else {
            out += {u'%', u'u', kHex[ch >> 12], kHex[(ch >> 8) & 15], kHex[(ch >> 4) & 15],
                    kHex[ch & 15]};
        }
    }
    return stringResult(c, std::move(out));
}

int hexDigit(char16_t ch) {
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// Reads count hex digits at s[i]; -1 when they are not all there.
int hexRun(std::u16string_view s, std::size_t i, int count) {
    if (i + std::size_t(count) > s.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const int d = hexDigit(s[i + std::size_t(k)]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// Sequences that are not well formed stay as they are.
Variant fnUnescape(CallContext& c, Args a) {
    const Variant v = scalar(c, a[0]);
    if (v.isNull())
        return Variant::null();
    const std::u16string s = toString(v);
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'%') {
            if (i + 1 < s.size() && s[i + 1] == u'u') {
                const int code = hexRun(s, i + 2, 4);
                if (code >= 0) {
                    out += char16_t(code);
                    i += 5;
                    continue;
                }
            } else {
                const int code = hexRun(s, i + 1, 2);
                if (code >= 0) {
                    out += char16_t(code);
                    i += 2;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return Variant::string(std::move(out));
}

// Characters: Chr and Asc use the Western Windows code page, ChrW and AscW UTF-16.
Variant fnChr(CallContext& c, Args a) {
    const int32_t code = longArg(c, a[0]);
    if (code < 0 || code > 255)
        raise(err::InvalidCall);
    const char16_t ch = code >= 128 && code < 160 ? kCp1252High[code - 128] : char16_t(code);
    return Variant::string(std::u16string(1, ch));
}

Variant fnChrW(CallContext& c, Args a) {
    const int32_t code = longArg(c, a[0]);
    if (code < -32768 || code > 65535)
        raise(err::InvalidCall);
    return Variant::string(std::u16string(1, char16_t(uint16_t(code))));
}

Variant fnAsc(CallContext& c, Args a) {
    const std::u16string s = textArg(c, a[0]);
    if (s.empty())
        raise(err::InvalidCall);
    const char16_t ch = s[0];
    if (ch < 128 || (ch >= 160 && ch < 256))
        return Variant::integer(int16_t(ch));
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch)
            return Variant::integer(int16_t(128 + i));
    return Variant::integer(63); // not in the code page: '?'
}

Variant fnAscW(CallContext& c, Args a) {
    const std::u16string s = textArg(c, a[0]);
    if (s.empty())
        raise(err::InvalidCall);
    return Variant::integer(int16_t(s[0]));
}

const Builtin kStrings[] = {
    {u"Len", fnLen, 1, 1},
    {u"Left", fnLeft, 2, 2},
    {u"Right", fnRight, 2, 2},
    {u"Mid", fnMid, 2, 3},
    {u"InStr", fnInStr, 2, 4},
    {u"InStrRev", fnInStrRev, 2, 4},
    {u"LCase", fnLCase, 1, 1},
    {u"UCase", fnUCase, 1, 1},
    {u"LTrim", fnLTrim, 1, 1},
    {u"RTrim", fnRTrim, 1, 1},
    {u"Trim", fnTrim, 1, 1},
    {u"Space", fnSpace, 1, 1},
    {u"String", fnString, 2, 2},
    {u"StrComp", fnStrComp, 2, 3},
    {u"StrReverse", fnStrReverse, 1, 1},
    {u"Replace", fnReplace, 3, 6},
    {u"Split", fnSplit, 1, 4},
    {u"Join", fnJoin, 1, 2},
    {u"Filter", fnFilter, 2, 4},
    {u"Escape", fnEscape, 1, 1},
    {u"Unescape", fnUnescape, 1, 1},
    {u"Chr", fnChr, 1, 1},
    {u"ChrW", fnChrW, 1, 1},
    {u"Asc", fnAsc, 1, 1},
    {u"AscW", fnAscW, 1, 1},
};

} // namespace

std::span<const Builtin> strings() { return kStrings; }

} // namespace vbs::builtins
