#include "jsonvalue.h"

#include <cctype>
#include <cstdlib>

struct JsonValue::Parser {
    std::string_view s;
    std::size_t i = 0;

    [[noreturn]] void error(const char* what) const {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(i));
    }
    void skipSpace() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    }
    bool consume(std::string_view word) {
        if (s.substr(i, word.size()) != word) return false;
        i += word.size();
        return true;
    }
    std::string parseString() {
        if (i >= s.size() || s[i] != '"') error("string expected");
        ++i;
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) error("bad escape");
            c = s[i++];
            switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (i + 4 > s.size()) error("bad \\u escape");
                const unsigned code =
                    unsigned(std::strtoul(std::string(s.substr(i, 4)).c_str(), nullptr, 16));
                i += 4;
                if (code < 0x80) {
                    out += char(code);
                } else if (code < 0x800) {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                } else {
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                out += c;
                break;
            }
        }
        if (i >= s.size()) error("unterminated string");
        ++i;
        return out;
    }
    JsonValue parseValue() {
        skipSpace();
        if (i >= s.size()) error("value expected");
        JsonValue v;
        const char c = s[i];
        if (c == '{') {
            v.m_kind = Kind::Object;
            ++i;
            skipSpace();
            if (i < s.size() && s[i] == '}') {
                ++i;
                return v;
            }
            for (;;) {
                skipSpace();
                std::string key = parseString();
                skipSpace();
                if (!consume(":")) error("':' expected");
                v.m_object[key] = parseValue();
                skipSpace();
                if (consume("}")) return v;
                if (!consume(",")) error("',' or '}' expected");
            }
        }
        if (c == '[') {
            v.m_kind = Kind::Array;
            ++i;
            skipSpace();
            if (i < s.size() && s[i] == ']') {
                ++i;
                return v;
            }
            for (;;) {
                v.m_array.push_back(parseValue());
                skipSpace();
                if (consume("]")) return v;
                if (!consume(",")) error("',' or ']' expected");
            }
        }
        if (c == '"') {
            v.m_kind = Kind::String;
            v.m_text = parseString();
            return v;
        }
        if (consume("true")) {
            v.m_kind = Kind::Bool;
            v.m_bool = true;
            return v;
        }
        if (consume("false")) {
            v.m_kind = Kind::Bool;
            return v;
        }
        if (consume("null")) return v;
        const std::size_t start = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            ++i;
        if (start == i) error("unexpected character");
        v.m_kind = Kind::Number;
        v.m_text = std::string(s.substr(start, i - start));
        return v;
    }
};

JsonValue JsonValue::parse(std::string_view text) {
    Parser p{text};
    JsonValue v = p.parseValue();
    p.skipSpace();
    if (p.i != text.size()) p.error("trailing text");
    return v;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    const auto it = m_object.find(key);
    if (m_kind != Kind::Object || it == m_object.end())
        throw std::runtime_error("JSON: no member \"" + key + "\"");
    return it->second;
}

std::int64_t JsonValue::integer() const {
    if (m_kind != Kind::Number) throw std::runtime_error("JSON: number expected");
    return std::strtoll(m_text.c_str(), nullptr, 10);
}

std::uint64_t JsonValue::unsignedValue() const {
    if (m_kind == Kind::Number) return std::uint64_t(integer());
    if (m_kind == Kind::String) return std::strtoull(m_text.c_str(), nullptr, 0);
    throw std::runtime_error("JSON: number expected");
}
