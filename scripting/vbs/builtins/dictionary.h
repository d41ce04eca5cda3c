#pragma once
// Scripting.Dictionary: keys of any type in insertion order. Numbers are keys by
// value whatever their subtype, texts by their characters (ignoring case in text
// compare mode), objects by identity.

#include "scripting/vbs/variant.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace vbs {

class Interpreter;

class Dictionary final : public Object {
public:
    // A dictionary made for a script belongs to its interpreter, which empties it at
    // reset: a dictionary can hold itself (d(d) = 1), and reference counts alone never
    // free such a cycle. Without an interpreter nothing empties it but RemoveAll.
    explicit Dictionary(Interpreter* owner = nullptr);
    ~Dictionary() override;

    std::u16string typeName() const override { return u"Dictionary"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;
    bool enumerate(std::vector<Variant>& items) override;

private:
    friend class Interpreter;
    void disown(); // lets go of every key and item, and of the interpreter

    struct Entry {
        Variant key;
        Variant item;
    };
    using Entries = std::list<Entry>;

    std::u16string lookupKey(const Variant& key) const;
    Entries::iterator find(const Variant& key);
    Entries::iterator insert(const Variant& key, Variant item);
    Variant array(bool keys) const;

    Entries m_entries;
    std::unordered_map<std::u16string, Entries::iterator> m_index;
    int32_t m_compareMode = 0; // 0 binary, 1 text, 2 database (compared as text)
    Interpreter* m_owner;
};

} // namespace vbs
