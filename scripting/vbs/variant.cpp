#include "scripting/vbs/variant.h"

#include "scripting/vbs/errors.h"

namespace vbs {

std::size_t ArrayData::offset(std::span<const int32_t> subscripts) const {
    // An erased dynamic array has no dimensions and no element, not even d().
    if (subscripts.size() != upper.size() || upper.empty())
        raise(err::SubscriptOutOfRange);
    // Column-major, as the platform's arrays: the first subscript varies fastest.
    std::size_t index = 0;
    for (std::size_t d = upper.size(); d-- > 0;) {
        const int32_t s = subscripts[d];
        if (s < 0 || s > upper[d])
            raise(err::SubscriptOutOfRange);
        index = index * std::size_t(upper[d] + 1) + std::size_t(s);
    }
    return index;
}

Variant Variant::string(std::u16string s) {
    Variant v = make(Tag::String);
    v.m_u.str = s.empty() ? nullptr : new StringData{1, std::move(s)};
    return v;
}

Variant Variant::ascii(std::string_view s) {
    return string(std::u16string(s.begin(), s.end()));
}

Variant Variant::object(Object* o) {
    Variant v = make(Tag::Object);
    v.m_u.obj = o;
    if (o)
        o->retain();
    return v;
}

Variant Variant::array(ArrayData* a) {
    Variant v = make(Tag::Array);
    v.m_u.arr = a;
    return v;
}

void Variant::retain() const {
    switch (m_tag) {
    case Tag::String:
        if (m_u.str)
            ++m_u.str->refs;
        break;
    case Tag::Object:
        if (m_u.obj)
            m_u.obj->retain();
        break;
    case Tag::Array:
        ++m_u.arr->refs;
        break;
    default:
        break;
    }
}

void Variant::releaseSlow() {
    switch (m_tag) {
    case Tag::String:
        if (m_u.str && --m_u.str->refs == 0)
            delete m_u.str;
        break;
    case Tag::Object:
        if (m_u.obj) {
            Object* o = m_u.obj;
            m_tag = Tag::Empty; // Class_Terminate may look at this variable again
            o->release();
        }
        break;
    case Tag::Array:
        if (--m_u.arr->refs == 0)
            disposeArray(m_u.arr);
        break;
    default:
        break;
    }
    m_tag = Tag::Empty;
}

namespace {

struct Dead {
    Object* object;
    ArrayData* array;
};
// Set when the thread's queue below is destroyed (at thread end, and for the main thread
// at exit, before static objects go): whatever is released after that goes at once.
thread_local bool t_queueGone = false;
struct DeadQueue : std::vector<Dead> {
    ~DeadQueue() { t_queueGone = true; }
};
thread_local DeadQueue t_dead;
thread_local bool t_disposing = false;

void destroy(const Dead& d) {
    if (d.array)
        delete d.array;
    else
        Object::lastReleasedOf(d.object);
}

void drain() {
    t_disposing = true;
    while (!t_dead.empty()) {
        const Dead d = t_dead.back();
        t_dead.pop_back();
        destroy(d);
    }
    t_disposing = false;
}

void discard(const Dead& d) {
    if (t_queueGone) {
        destroy(d);
        return;
    }
    t_dead.push_back(d);
    if (!t_disposing)
        drain();
}

} // namespace

void Object::dispose(Object* o) { discard({o, nullptr}); }

void disposeArray(ArrayData* a) { discard({nullptr, a}); }

bool Variant::appendInPlace(std::u16string_view piece) {
    if (m_tag != Tag::String || !m_u.str || m_u.str->refs != 1)
        return false;
    m_u.str->text.append(piece);
    return true;
}

ArrayData* Variant::uniqueArray() {
    ArrayData* a = m_u.arr;
    // References held by lent-out elements do not count as sharing: the lender and
    // the borrower write the same storage, which is what by-reference means.
    if (a->refs - a->locks > 1) {
        auto* copy = new ArrayData;
        copy->upper = a->upper;
        copy->items = a->items;
        copy->fixed = a->fixed;
        --a->refs;
        m_u.arr = copy;
        return copy;
    }
    return a;
}

VarType Variant::varType() const {
    switch (deref().m_tag) {
    case Tag::Empty: return VarType::Empty;
    case Tag::Null: return VarType::Null;
    case Tag::Boolean: return VarType::Boolean;
    case Tag::Byte: return VarType::Byte;
    case Tag::Integer: return VarType::Integer;
    case Tag::Long: return VarType::Long;
    case Tag::Single: return VarType::Single;
    case Tag::Double: return VarType::Double;
    case Tag::Currency: return VarType::Currency;
    case Tag::Date: return VarType::Date;
    case Tag::String: return VarType::String;
    case Tag::Object: return VarType::Object;
    case Tag::Array: return VarType(int(VarType::Array) | int(VarType::Variant));
    case Tag::Error: return VarType::Error;
    case Tag::Ref: break;
    }
    return VarType::Empty;
}

static char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::u16string lowerName(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        c = foldAscii(c);
    return out;
}

std::u16string fromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(c); // not UTF-8: take the byte as Latin-1
            ++i;
            continue;
        }
        if (i + std::size_t(extra) >= s.size()) { // truncated sequence
            out.push_back(c);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace vbs
