#pragma once
// The one value type of the language. Sixteen bytes: numbers live inline, strings,
// arrays and objects are reference-counted (arrays copy on write, since assigning an
// array copies it).

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vbs {

// VarType() numbers.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 8192,
};

class Object;
class Variant;

struct StringData {
    int refs = 1;
    std::u16string text;
};

struct ArrayData {
    int refs = 1;
    int locks = 0;      // elements lent out by reference: no ReDim, no Erase
    bool fixed = false; // declared with bounds by Dim: never ReDim
    std::vector<int32_t> upper; // upper bound per dimension; lower bounds are 0
    std::vector<Variant> items; // column-major: the first subscript varies fastest
    std::size_t offset(std::span<const int32_t> subscripts) const; // raises 9
};

// How a member is reached: calling it, reading it, assigning a value, assigning an object.
enum class InvokeKind : uint8_t { Method, Get, Let, Set };

// Payloads are written as one 8-byte store and read through the narrower member: on a
// little-endian machine that is the same value, and copying a Variant (an 8-byte load)
// then never waits on a partial store.
static_assert(std::endian::native == std::endian::little);

class Variant {
public:
    enum class Tag : uint8_t {
        Empty,
        Null,
        Boolean,
        Byte,
        Integer,
        Long,
        Single,
        Double,
        Currency,
        Date,
        String,
        Object, // a null object pointer is Nothing
        Array,
        Error,
        Ref, // a by-reference parameter slot: points at the caller's variable
    };

    Variant() noexcept { m_u.i64 = 0; }
    Variant(const Variant& o) noexcept : m_tag(o.m_tag), m_u(o.m_u) {
        if (m_tag >= Tag::String && m_tag <= Tag::Array)
            retain();
    }
    Variant(Variant&& o) noexcept : m_tag(o.m_tag), m_u(o.m_u) { o.m_tag = Tag::Empty; }
    // The old value is released after the new one is in place, so a Class_Terminate
    // run by that release already sees the variable's new value.
    Variant& operator=(const Variant& o) noexcept {
        if (this != &o) {
            Variant old(std::move(*this));
            m_tag = o.m_tag;
            m_u = o.m_u;
            if (m_tag >= Tag::String && m_tag <= Tag::Array)
                retain();
        }
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept {
        if (m_tag < Tag::String || m_tag > Tag::Array) { // nothing of its own to release
            m_tag = o.m_tag;
            m_u = o.m_u;
            if (this != &o)
                o.m_tag = Tag::Empty;
            return *this;
        }
        if (this != &o) {
            Variant old(std::move(*this));
            m_tag = o.m_tag;
            m_u = o.m_u;
            o.m_tag = Tag::Empty;
        }
        return *this;
    }
    ~Variant() {
        if (m_tag >= Tag::String && m_tag <= Tag::Array)
            releaseSlow();
    }
    void swap(Variant& o) noexcept {
        std::swap(m_tag, o.m_tag);
        std::swap(m_u, o.m_u);
    }

    static Variant null() { return make(Tag::Null); }
    static Variant boolean(bool b) {
        Variant v = make(Tag::Boolean);
        v.m_u.i64 = b ? 1 : 0;
        return v;
    }
    static Variant byte(uint8_t b) {
        Variant v = make(Tag::Byte);
        v.m_u.i64 = b;
        return v;
    }
    static Variant integer(int16_t i) {
        Variant v = make(Tag::Integer);
        v.m_u.i64 = uint16_t(i);
        return v;
    }
    static Variant longValue(int32_t l) {
        Variant v = make(Tag::Long);
        v.m_u.i64 = uint32_t(l);
        return v;
    }
    static Variant single(float f) {
        Variant v = make(Tag::Single);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        v.m_u.i64 = bits;
        return v;
    }
    static Variant dbl(double d) {
        Variant v = make(Tag::Double);
        v.m_u.d = d;
        return v;
    }
    // Currency is a fixed-point number scaled by 10000.
    static Variant currency(int64_t scaled) {
        Variant v = make(Tag::Currency);
        v.m_u.i64 = scaled;
        return v;
    }
    // Dates are days since 30 December 1899, the fraction is the time of day.
    static Variant date(double d) {
        Variant v = make(Tag::Date);
        v.m_u.d = d;
        return v;
    }
    static Variant errorValue(int32_t code) {
        Variant v = make(Tag::Error);
        v.m_u.i64 = uint32_t(code);
        return v;
    }
    static Variant string(std::u16string s);
    static Variant string(std::u16string_view s) { return string(std::u16string(s)); }
    static Variant ascii(std::string_view s);
    static Variant object(Object* o); // retains; nullptr is Nothing
    static Variant nothing() { return object(nullptr); }
    static Variant array(ArrayData* a); // adopts one reference
    static Variant reference(Variant* target) {
        Variant v = make(Tag::Ref);
        v.m_u.ref = target;
        return v;
    }

    // Makes the variant Empty; what it held is released after that.
    void clear() {
        if (m_tag >= Tag::String && m_tag <= Tag::Array) {
            Variant dead(std::move(*this));
        } else {
            m_tag = Tag::Empty;
        }
    }

    // Overwrite a variant that owns nothing (a number, Empty, Null, Boolean) with a
    // number, without the release check of an assignment.
    void setInteger(int16_t i) {
        m_tag = Tag::Integer;
        m_u.i64 = uint16_t(i);
    }
    void setLong(int32_t l) {
        m_tag = Tag::Long;
        m_u.i64 = uint32_t(l);
    }
    void setBoolean(bool b) {
        m_tag = Tag::Boolean;
        m_u.i64 = b ? 1 : 0;
    }
    void setDouble(double d) {
        m_tag = Tag::Double;
        m_u.d = d;
    }

    Tag tag() const { return m_tag; }
    bool isEmpty() const { return m_tag == Tag::Empty; }
    bool isNull() const { return m_tag == Tag::Null; }
    bool isString() const { return m_tag == Tag::String; }
    bool isObject() const { return m_tag == Tag::Object; }
    bool isNothing() const { return m_tag == Tag::Object && !m_u.obj; }
    bool isArray() const { return m_tag == Tag::Array; }
    bool isRef() const { return m_tag == Tag::Ref; }
    bool isNumeric() const { return m_tag >= Tag::Boolean && m_tag <= Tag::Date; }

    bool asBool() const { return m_u.b; }
    uint8_t asByte() const { return m_u.u8; }
    int16_t asInteger() const { return m_u.i16; }
    int32_t asLong() const { return m_u.i32; }
    float asSingle() const { return m_u.f; }
    double asDouble() const { return m_u.d; }
    int64_t asCurrency() const { return m_u.i64; }
    double asDate() const { return m_u.d; }
    int32_t asError() const { return m_u.i32; }
    Object* asObject() const { return m_u.obj; }
    ArrayData* asArray() const { return m_u.arr; }
    Variant* asRef() const { return m_u.ref; }
    // The text of a String variant ("" is stored without allocation).
    std::u16string_view text() const {
        return m_u.str ? std::u16string_view(m_u.str->text) : std::u16string_view();
    }

    // Follows a by-reference slot to the variable it stands for.
    Variant& deref() { return m_tag == Tag::Ref ? *m_u.ref : *this; }
    const Variant& deref() const { return m_tag == Tag::Ref ? *m_u.ref : *this; }

    // Appends to a String in place when this variant holds its only reference; the
    // loop "s = s & piece" then runs in linear time.
    bool appendInPlace(std::u16string_view piece);

    // Makes this variant's array unshared so that it can be written; returns it.
    ArrayData* uniqueArray();

    VarType varType() const;

private:
    static Variant make(Tag t) {
        Variant v;
        v.m_tag = t;
        return v;
    }
    void retain() const;
    void releaseSlow();

    Tag m_tag = Tag::Empty;
    union {
        bool b;
        uint8_t u8;
        int16_t i16;
        int32_t i32;
        float f;
        double d;
        int64_t i64;
        StringData* str;
        Object* obj;
        ArrayData* arr;
        Variant* ref;
    } m_u;
};

// An object as scripts see it: reference-counted, reached by member name. Host
// objects (the bot's, the console host's) implement invoke(); script classes and the
// engine's own objects do the same.
class Object {
public:
    virtual ~Object() = default;
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain() { ++m_refs; }
    void release() {
        if (--m_refs == 0)
            dispose(this);
    }
    int refCount() const { return m_refs; }

    // TypeName() of the object.
    virtual std::u16string typeName() const = 0;

    // Calls a method, reads or writes a property. name is as written in the script
    // (compare it without regard to case); an empty name is the default member. For Let
    // and Set the value is the last argument. Arguments may be changed: a changed
    // argument is written back to a variable passed by reference. Returns false when
    // the object has no such member (the caller raises 438); raise other errors with
    // vbs::raise.
    virtual bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                        Variant& result) = 0;

    // Whether name is a member: used for objects whose members are reachable without
    // the object's name.
    virtual bool hasMember(std::u16string_view name) const {
        (void)name;
        return false;
    }

    // The items of a collection for For Each; false when the object is no collection.
    virtual bool enumerate(std::vector<Variant>& items) {
        (void)items;
        return false;
    }

protected:
    // Called when the last reference goes; script classes run Class_Terminate here.
    virtual void lastReleased() { delete this; }

private:
    friend class Variant;
    // Runs lastReleased() for this and for everything it releases in turn, one after
    // another rather than nested, so that a long chain of objects or deeply nested
    // arrays cannot exhaust the native stack when it goes.
    static void dispose(Object* o);
    int m_refs = 0;

public:
    static void lastReleasedOf(Object* o) { o->lastReleased(); } // for the disposal queue
};

void disposeArray(ArrayData* a); // the array counterpart of Object::dispose

// Case-insensitive comparison of names (ASCII letters fold; names are ASCII in practice).
bool sameName(std::u16string_view a, std::u16string_view b);
std::u16string lowerName(std::u16string_view s);

// UTF-8 <-> UTF-16 for hosts and the console.
std::u16string fromUtf8(std::string_view s);
std::string toUtf8(std::u16string_view s);

} // namespace vbs
