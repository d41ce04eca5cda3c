#pragma once

#include "jsonvalue.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TARROW_TEST_DATA
#error "TARROW_TEST_DATA must name the test data folder"
#endif

// Files under tests/data/bncs, and hex conversions for the known-answer cases.
inline std::string bncsDataPath(const std::string& relative) {
    return std::string(TARROW_TEST_DATA) + "/bncs/" + relative;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline const JsonValue& knownAnswers() {
    static const JsonValue root = JsonValue::parse(readWholeFile(bncsDataPath("hashing.json")));
    return root;
}

inline std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A big-endian hex number of any length (odd lengths too) as `width` little-endian bytes.
inline std::vector<std::uint8_t> bigHexToLe(std::string hex, std::size_t width) {
    if (hex.size() % 2) hex.insert(hex.begin(), '0');
    std::vector<std::uint8_t> be = fromHex(hex);
    std::vector<std::uint8_t> le(be.rbegin(), be.rend());
    le.resize(width, 0);
    return le;
}

template <typename Container> std::string toHex(const Container& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
