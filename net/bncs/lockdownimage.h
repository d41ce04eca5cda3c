#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bncs {

class LockdownSha1;

// A 32-bit PE image (executable or DLL) as the lockdown check hashes it: the image as
// the system loader maps it at its preferred base, with the bytes that loading changes
// put back to values that do not depend on where and how the image was loaded.
//
// Built from the file alone; nothing is run and no other module is loaded. Every offset
// comes from the file and is checked before use: a malformed image is refused with a
// reason, never read outside its bytes.
class LockdownImage {
public:
    // A place in the image that is not hashed as it stands in memory, sorted by address.
    enum class RecordKind : std::uint8_t {
        // An import address table: hashed as the import name table that the loader
        // reads it from (`detail`, its address), or as zeros when there is none.
        ImportThunks,
        // An import descriptor: hashed with its time stamp and forwarder chain as zero,
        // which binding the image would have filled in.
        ImportDescriptor,
        // A value fixed up by a base relocation (`detail` is the relocation type): hashed
        // as its value at the preferred base xor the archive's seed.
        Relocation,
    };
    struct Record {
        std::uint32_t rva = 0;
        std::uint32_t size = 0;
        RecordKind kind = RecordKind::Relocation;
        std::uint32_t detail = 0;

        bool operator==(const Record&) const = default;
    };

    struct Section {
        std::uint32_t virtualAddress = 0;
        std::uint32_t virtualSize = 0;
        std::uint32_t rawOffset = 0;
        std::uint32_t rawSize = 0;
        std::uint32_t characteristics = 0;

        // Writable sections change while the game runs; they are hashed as zeros.
        bool writable() const { return characteristics & 0x80000000u; }
    };

    // Images that would make the check hash more than this many bytes are refused: the
    // game files are a few megabytes at most.
    static constexpr std::uint64_t kDefaultMaxHashedBytes = 32u << 20;

    static std::optional<LockdownImage>
    parse(std::vector<std::uint8_t> file, std::string* error = nullptr,
          std::uint64_t maxHashedBytes = kDefaultMaxHashedBytes);

    const std::vector<Section>& sections() const { return m_sections; }
    const std::vector<Record>& records() const { return m_records; }

    // The image's contribution to the check: its headers, then each section in the
    // order of the section table, padded with zeros to the section alignment.
    void hash(LockdownSha1& sha, std::uint32_t seed) const;

    // Bytes of the mapped image at `rva`; zeros where nothing is mapped.
    void read(std::uint64_t rva, std::uint8_t* out, std::size_t n) const;
    std::uint32_t read32(std::uint64_t rva) const;

private:
    LockdownImage() = default;

    bool parseHeaders(std::string* error, std::uint64_t maxHashedBytes);
    bool collectRelocations(std::uint32_t rva, std::uint32_t size, std::string* error);
    bool collectImports(std::uint32_t rva, std::uint32_t size, std::string* error);
    bool addRecord(const Record& record, std::string* error);

    // Feeds `size` bytes of the mapped image at `rva` to `sha`.
    void hashMapped(LockdownSha1& sha, std::uint64_t rva, std::uint64_t size) const;
    void hashRecord(LockdownSha1& sha, const Record& record, std::uint32_t seed) const;
    // The longest run at `rva` that comes from one place: `data` points at file bytes,
    // or is null for zeros.
    struct Run {
        const std::uint8_t* data;
        std::uint64_t size;
    };
    Run runAt(std::uint64_t rva, std::uint64_t wanted) const;

    std::vector<std::uint8_t> m_file;
    std::vector<Section> m_sections;
    std::vector<Record> m_records;
    std::uint64_t m_headerSize = 0; // SizeOfHeaders rounded up to the file alignment
    std::uint32_t m_sectionAlignment = 0;
    std::size_t m_maxRecords = 0;
};

} // namespace bncs
