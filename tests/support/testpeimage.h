#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Small 32-bit PE images built byte by byte for tests of the executable readers: a DOS
// header, the PE headers with a full optional header, and the sections' raw data, each
// starting on a file-alignment boundary. Header-only and free of Qt, for both the
// hashing library's tests and the bot's.
struct TestPeSection {
    std::string name;
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::vector<std::uint8_t> data; // raw data, padded in the file to the file alignment
    std::uint32_t characteristics = 0x60000020; // code, execute, read
};

struct TestPeImage {
    std::uint16_t magic = 0x10B;
    std::uint32_t imageBase = 0x400000;
    std::uint32_t sectionAlignment = 0x1000;
    std::uint32_t fileAlignment = 0x200;
    std::uint32_t directoryCount = 16;
    std::uint32_t importRva = 0, importSize = 0;
    std::uint32_t relocRva = 0, relocSize = 0;
    std::vector<TestPeSection> sections;

    static constexpr std::size_t kPeOffset = 0x40;
    static constexpr std::size_t kOptionalOffset = kPeOffset + 24;
    static constexpr std::size_t kOptionalSize = 0xE0;
    static constexpr std::size_t kSectionTable = kOptionalOffset + kOptionalSize;
    static constexpr std::uint32_t kSizeOfHeaders = 0x400;

    // Where section i's raw data starts in the built file.
    std::uint32_t rawOffset(std::size_t index) const {
        std::uint32_t at = kSizeOfHeaders;
        for (std::size_t i = 0; i < index; ++i)
            at += alignUp(std::uint32_t(sections[i].data.size()));
        return at;
    }

    std::vector<std::uint8_t> build() const {
        std::vector<std::uint8_t> b(kSizeOfHeaders, 0);
        b[0] = 'M';
        b[1] = 'Z';
        put32(b, 0x3C, kPeOffset);
        b[kPeOffset] = 'P';
        b[kPeOffset + 1] = 'E';
        const std::size_t coff = kPeOffset + 4;
        put16(b, coff, 0x14C);
        put16(b, coff + 2, std::uint16_t(sections.size()));
        put16(b, coff + 16, kOptionalSize);
        put16(b, coff + 18, 0x0102);
        const std::size_t opt = kOptionalOffset;
        put16(b, opt, magic);
        put32(b, opt + 28, imageBase);
        put32(b, opt + 32, sectionAlignment);
        put32(b, opt + 36, fileAlignment);
        put32(b, opt + 60, kSizeOfHeaders);
        put32(b, opt + 92, directoryCount);
        put32(b, opt + 96 + 8, importRva);
        put32(b, opt + 96 + 12, importSize);
        put32(b, opt + 96 + 40, relocRva);
        put32(b, opt + 96 + 44, relocSize);
        std::uint32_t imageSize = sectionAlignment;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const TestPeSection& s = sections[i];
            const std::size_t h = kSectionTable + 40 * i;
            for (std::size_t c = 0; c < s.name.size() && c < 8; ++c)
                b[h + c] = std::uint8_t(s.name[c]);
            put32(b, h + 8, s.virtualSize);
            put32(b, h + 12, s.virtualAddress);
            put32(b, h + 16, alignUp(std::uint32_t(s.data.size())));
            put32(b, h + 20, s.data.empty() ? 0 : rawOffset(i));
            put32(b, h + 36, s.characteristics);
            imageSize = std::max(imageSize, s.virtualAddress + s.virtualSize);
        }
        put32(b, opt + 56, (imageSize + sectionAlignment - 1) & ~(sectionAlignment - 1));
        for (const TestPeSection& s : sections) {
            b.insert(b.end(), s.data.begin(), s.data.end());
            b.resize(alignUp(std::uint32_t(b.size())), 0);
        }
        return b;
    }

    std::uint32_t alignUp(std::uint32_t v) const {
        return (v + fileAlignment - 1) & ~(fileAlignment - 1);
    }

    static void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
        if (b.size() < at + 2) b.resize(at + 2);
        b[at] = std::uint8_t(v);
        b[at + 1] = std::uint8_t(v >> 8);
    }
    static void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        put16(b, at, std::uint16_t(v));
        put16(b, at + 2, std::uint16_t(v >> 16));
    }
};
