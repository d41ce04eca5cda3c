#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Just enough JSON to read the known-answer files: objects, arrays, strings, numbers
// (kept as their text), true, false, null. A malformed file throws.
class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    static JsonValue parse(std::string_view text);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool has(const std::string& key) const {
        return m_kind == Kind::Object && m_object.count(key) != 0 && !m_object.at(key).isNull();
    }
    const JsonValue& operator[](const std::string& key) const;
    const std::vector<JsonValue>& items() const { return m_array; }
    const std::map<std::string, JsonValue>& members() const { return m_object; }
    const std::string& str() const { return m_text; }
    bool boolean() const { return m_bool; }
    std::int64_t integer() const;
    // A number, or a string holding "0x..." or decimal digits.
    std::uint64_t unsignedValue() const;

private:
    struct Parser;
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    std::string m_text;
    std::vector<JsonValue> m_array;
    std::map<std::string, JsonValue> m_object;
};
