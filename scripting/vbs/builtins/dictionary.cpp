#include "scripting/vbs/builtins/dictionary.h"

#include "scripting/vbs/builtins/support.h"
#include "scripting/vbs/interpreter.h"

#include <cstring>

namespace vbs {

using builtins::lowerChar;
using Tag = Variant::Tag;

namespace {

// The value a key stands for: object default values are not taken, an object key is
// the object itself.
Variant keyValue(const Variant& v) {
    Variant key = v.deref();
    if (key.isArray())
        raise(err::TypeMismatch);
    return key;
}

void requireArgs(std::span<Variant> args, std::size_t count) {
    if (args.size() != count)
        raise(err::WrongArgCount);
}

} // namespace

Dictionary::Dictionary(Interpreter* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->m_dictionaries.insert(this);
}

Dictionary::~Dictionary() {
    if (m_owner)
        m_owner->m_dictionaries.erase(this);
}

void Dictionary::disown() {
    m_owner = nullptr;
    m_index.clear();
    Entries gone;
    gone.swap(m_entries); // releasing the items may reach this dictionary again
}

// One text per key: a kind letter and the bytes of its value, so that one hash table
// serves keys of every type.
std::u16string Dictionary::lookupKey(const Variant& key) const {
    auto bytes = [](char16_t kind, const void* p, std::size_t n) {
        std::u16string out(1, kind);
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(char16_t(b[i]));
        return out;
    };
    switch (key.tag()) {
    case Tag::Empty: return u"e";
    case Tag::Null: return u"z";
    case Tag::String: {
        std::u16string out = u"s";
        out.append(key.text());
        if (m_compareMode != 0)
            for (std::size_t i = 1; i < out.size(); ++i)
                out[i] = lowerChar(out[i]);
        return out;
    }
    case Tag::Object: {
        const Object* o = key.asObject();
        return bytes(u'o', &o, sizeof o);
    }
    case Tag::Date: {
        const double d = key.asDate();
        return bytes(u'd', &d, sizeof d);
    }
    case Tag::Error: {
        const int32_t e = key.asError();
        return bytes(u'x', &e, sizeof e);
    }
    default: {
        double d = toDouble(key);
        if (d == 0)
            d = 0; // -0 and 0 are one key
        return bytes(u'n', &d, sizeof d);
    }
    }
}

Dictionary::Entries::iterator Dictionary::find(const Variant& key) {
    auto it = m_index.find(lookupKey(keyValue(key)));
    return it == m_index.end() ? m_entries.end() : it->second;
}

Dictionary::Entries::iterator Dictionary::insert(const Variant& key, Variant item) {
    const Variant k = keyValue(key);
    m_entries.push_back({k, std::move(item)});
    auto it = std::prev(m_entries.end());
    m_index.emplace(lookupKey(k), it);
    return it;
}

Variant Dictionary::array(bool keys) const {
    const int32_t upper = int32_t(m_entries.size()) - 1;
    auto* arr = new ArrayData;
    arr->upper.push_back(upper);
    arr->items.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        arr->items.push_back(keys ? e.key : e.item);
    return Variant::array(arr);
}

bool Dictionary::enumerate(std::vector<Variant>& items) {
    for (const Entry& e : m_entries)
        items.push_back(e.key);
    return true;
}

bool Dictionary::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                        Variant& result) {
    const bool assigning = kind == InvokeKind::Let || kind == InvokeKind::Set;
    if (name.empty() || sameName(name, u"item")) {
        if (assigning) {
            requireArgs(args, 2);
            Variant value = args[1].deref();
            auto it = find(args[0]);
            if (it == m_entries.end())
                insert(args[0], std::move(value));
            else
                it->item = std::move(value);
            return true;
        }
        requireArgs(args, 1);
        auto it = find(args[0]);
        // Reading a key that is not there adds it, with an Empty item.
        if (it == m_entries.end())
            it = insert(args[0], Variant());
        result = it->item;
        return true;
    }
    if (sameName(name, u"add")) {
        if (assigning)
            return false;
        requireArgs(args, 2);
        if (find(args[0]) != m_entries.end())
            raise(err::KeyExists);
        insert(args[0], args[1].deref());
        return true;
    }
    if (sameName(name, u"exists")) {
        requireArgs(args, 1);
        result = Variant::boolean(find(args[0]) != m_entries.end());
        return true;
    }
    if (sameName(name, u"keys") || sameName(name, u"items")) {
        if (assigning)
            return false;
        requireArgs(args, 0);
        result = array(sameName(name, u"keys"));
        return true;
    }
    if (sameName(name, u"remove")) {
        requireArgs(args, 1);
        auto it = find(args[0]);
        if (it == m_entries.end())
            raise(err::ElementNotFound);
        m_index.erase(lookupKey(it->key));
        m_entries.erase(it);
        return true;
    }
    if (sameName(name, u"removeall")) {
        requireArgs(args, 0);
        m_index.clear();
        Entries gone;
        gone.swap(m_entries); // items may run Class_Terminate: the dictionary is empty by then
        return true;
    }
    if (sameName(name, u"count")) {
        if (assigning)
            return false;
        requireArgs(args, 0);
        result = Variant::longValue(int32_t(m_entries.size()));
        return true;
    }
    if (sameName(name, u"key")) {
        // d.Key(old) = new renames a key; the key cannot be read this way.
        if (kind != InvokeKind::Let)
            return false;
        requireArgs(args, 2);
        auto it = find(args[0]);
        if (it == m_entries.end())
            raise(err::ElementNotFound);
        if (find(args[1]) != m_entries.end())
            raise(err::KeyExists);
        m_index.erase(lookupKey(it->key));
        it->key = keyValue(args[1]);
        m_index.emplace(lookupKey(it->key), it);
        return true;
    }
    if (sameName(name, u"comparemode")) {
        if (kind == InvokeKind::Let) {
            requireArgs(args, 1);
            const Variant v = args[0].deref();
            const int32_t mode = toLong(v.isObject() ? Variant() : v);
            if (mode < 0 || mode > 2 || !m_entries.empty())
                raise(err::InvalidCall);
            m_compareMode = mode;
            return true;
        }
        requireArgs(args, 0);
        result = Variant::longValue(m_compareMode);
        return true;
    }
    return false;
}

} // namespace vbs
