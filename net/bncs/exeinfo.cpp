#include "net/bncs/exeinfo.h"

#include "net/bncs/bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bncs {

namespace {

// Random access to the image with every read checked against its end: the offsets all
// come from the file itself.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool read(std::uint64_t offset, void* out, std::size_t n) const = 0;

    std::optional<std::uint32_t> le32(std::uint64_t offset) const {
        std::uint8_t b[4];
        if (!read(offset, b, 4)) return std::nullopt;
        return loadLe32(b);
    }
    std::optional<std::uint16_t> le16(std::uint64_t offset) const {
        std::uint8_t b[2];
        if (!read(offset, b, 2)) return std::nullopt;
        return loadLe16(b);
    }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : m_data(data) {}
    bool read(std::uint64_t offset, void* out, std::size_t n) const override {
        if (offset > m_data.size() || n > m_data.size() - offset) return false;
        std::memcpy(out, m_data.data() + offset, n);
        return true;
    }

private:
    std::span<const std::uint8_t> m_data;
};

class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    bool read(std::uint64_t offset, void* out, std::size_t n) const override {
        if (offset > m_size || n > m_size - offset) return false;
        auto* p = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, p, n, off_t(offset));
            if (got <= 0) return false;
            p += got;
            offset += std::uint64_t(got);
            n -= std::size_t(got);
        }
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

struct Section {
    char name[8];
    std::uint32_t virtualSize, virtualAddress, rawSize, rawOffset;

    std::uint32_t extent() const { return virtualSize > rawSize ? virtualSize : rawSize; }
    bool contains(std::uint32_t rva) const {
        return rva >= virtualAddress && rva - virtualAddress < extent();
    }
};

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// One entry of a resource directory: by type id, or the first one when `id` is empty.
std::optional<std::uint32_t> directoryEntry(const ByteSource& src, std::uint64_t dir,
                                            std::optional<std::uint32_t> id) {
    const auto named = src.le16(dir + 12);
    const auto ids = src.le16(dir + 14);
    if (!named || !ids) return std::nullopt;
    const std::uint32_t count = std::uint32_t(*named) + *ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = dir + 16 + 8 * std::uint64_t(i);
        const auto name = src.le32(entry);
        const auto data = src.le32(entry + 4);
        if (!name || !data) return std::nullopt;
        if (!id || *name == *id) return data;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> productVersion(const ByteSource& src) {
    std::uint8_t mz[2];
    if (!src.read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return std::nullopt;
    const auto peOffset = src.le32(0x3C);
    if (!peOffset) return std::nullopt;
    const std::uint64_t pe = *peOffset;
    std::uint8_t header[24];
    if (!src.read(pe, header, sizeof header) || std::memcmp(header, "PE\0\0", 4) != 0)
        return std::nullopt;
    const std::uint16_t sectionCount = loadLe16(header + 6);
    const std::uint16_t optionalSize = loadLe16(header + 20);
    const std::uint64_t optional = pe + 24;

    // The resource directory's address, where the optional header has one.
    std::optional<std::uint32_t> resourceRva;
    if (const auto magic = src.le16(optional)) {
        std::uint64_t countAt = 0, dirsAt = 0;
        if (*magic == 0x10B) {
            countAt = 92;
            dirsAt = 96;
        } else if (*magic == 0x20B) {
            countAt = 108;
            dirsAt = 112;
        }
        if (dirsAt != 0 && dirsAt + 24 <= optionalSize) {
            const auto count = src.le32(optional + countAt);
            const auto rva = src.le32(optional + dirsAt + 16);
            if (count && *count > 2 && rva && *rva != 0) resourceRva = *rva;
        }
    }

    std::vector<Section> sections;
    const std::uint64_t table = optional + optionalSize;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        std::uint8_t raw[40];
        if (!src.read(table + 40 * std::uint64_t(i), raw, sizeof raw)) return std::nullopt;
        Section s{};
        std::memcpy(s.name, raw, 8);
        s.virtualSize = loadLe32(raw + 8);
        s.virtualAddress = loadLe32(raw + 12);
        s.rawSize = loadLe32(raw + 16);
        s.rawOffset = loadLe32(raw + 20);
        sections.push_back(s);
    }
    // The resource tree starts where the directory entry points; images without one are
    // still found by their ".rsrc" section.
    std::optional<std::uint64_t> root;
    if (resourceRva)
        for (const Section& s : sections)
            if (s.contains(*resourceRva))
                root = std::uint64_t(s.rawOffset) + (*resourceRva - s.virtualAddress);
    if (!root)
        for (const Section& s : sections)
            if (std::memcmp(s.name, ".rsrc\0\0\0", 8) == 0) root = s.rawOffset;
    if (!root) return std::nullopt;

    // Type 16 (version), its first name, that name's first language: a data entry.
    const auto type = directoryEntry(src, *root, kRtVersion);
    if (!type || !(*type & kSubdirectory)) return std::nullopt;
    const auto name = directoryEntry(src, *root + (*type & ~kSubdirectory), std::nullopt);
    if (!name || !(*name & kSubdirectory)) return std::nullopt;
    const auto leaf = directoryEntry(src, *root + (*name & ~kSubdirectory), std::nullopt);
    if (!leaf || (*leaf & kSubdirectory)) return std::nullopt;
    const auto dataRva = src.le32(*root + *leaf);
    if (!dataRva) return std::nullopt;
    const Section* home = nullptr;
    for (const Section& s : sections)
        if (s.contains(*dataRva)) home = &s;
    if (!home) return std::nullopt;
    const std::uint64_t data = std::uint64_t(home->rawOffset) + (*dataRva - home->virtualAddress);

    // VS_VERSIONINFO: three WORDs and the key "VS_VERSION_INFO" in UTF-16 (0x26 bytes),
    // then VS_FIXEDFILEINFO on the next 32-bit boundary.
    const std::uint64_t fixed = (data + 0x26 + 3) & ~std::uint64_t(3);
    std::uint8_t info[24];
    if (!src.read(fixed, info, sizeof info) || loadLe32(info) != kFixedFileInfoSignature)
        return std::nullopt;
    const std::uint32_t ms = loadLe32(info + 16);
    const std::uint32_t ls = loadLe32(info + 20);
    return ((ms >> 16) & 0xFF) << 24 | (ms & 0xFF) << 16 | ((ls >> 16) & 0xFF) << 8 | (ls & 0xFF);
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::uint32_t> peProductVersion(std::span<const std::uint8_t> image) {
    return productVersion(MemorySource(image));
}

std::string exeInfoText(const std::string& path, std::time_t modified, std::uint64_t size) {
    const auto slash = path.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::tm t{};
    gmtime_r(&modified, &t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %02u/%02u/%02u %02u:%02u:%02u %llu",
                  unsigned(t.tm_mon + 1), unsigned(t.tm_mday),
                  unsigned((t.tm_year % 100 + 100) % 100), unsigned(t.tm_hour), unsigned(t.tm_min),
                  unsigned(t.tm_sec), static_cast<unsigned long long>(size));
    return base + stamp;
}

std::optional<ExeInfo> getExeInfo(const std::string& path, ExePlatform platform) {
    FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::uint64_t size = std::uint64_t(st.st_size);

    ExeInfo info;
    info.text = exeInfoText(path, st.st_mtime, size);
    const FileSource src(file.fd, size);
    std::optional<std::uint32_t> version;
    if (platform == ExePlatform::X86) {
        version = productVersion(src);
    } else if (size >= 4) {
        version = src.le32(size - 4);
    }
    if (version) {
        info.version = *version;
        info.hasVersion = true;
    }
    return info;
}

} // namespace bncs
