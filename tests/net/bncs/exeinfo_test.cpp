#include "../../support/testpeimage.h"
#include "testdata.h"

#include "net/bncs/exeinfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace bncs;

namespace {

struct PeLayout {
    bool pe32Plus = false;
    std::uint32_t resourceType = 16; // 16: a version resource
    std::uint32_t fileMs = 0x00090008, fileLs = 0x00070006;
    std::uint32_t productMs = 0x0001012C, productLs = 0x00021234; // 1.300.2.4660
};

// A minimal image: DOS header, PE header, one ".rsrc" section holding a three-level
// resource tree (type, name, language) and a VS_VERSIONINFO.
std::vector<std::uint8_t> buildPe(const PeLayout& layout) {
    std::vector<std::uint8_t> b(0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    TestPeImage::put32(b, 0x3C, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    const std::size_t coff = 0x44;
    TestPeImage::put16(b, coff, layout.pe32Plus ? 0x8664 : 0x14C);
    TestPeImage::put16(b, coff + 2, 1); // sections
    const std::uint16_t optionalSize = layout.pe32Plus ? 240 : 224;
    TestPeImage::put16(b, coff + 16, optionalSize);
    const std::size_t opt = coff + 20;
    TestPeImage::put16(b, opt, layout.pe32Plus ? 0x20B : 0x10B);
    const std::size_t dirs = opt + (layout.pe32Plus ? 112 : 96);
    TestPeImage::put32(b, opt + (layout.pe32Plus ? 108 : 92), 16);
    TestPeImage::put32(b, dirs + 16, 0x1000); // resource directory
    TestPeImage::put32(b, dirs + 20, 0x100);
    const std::size_t section = opt + optionalSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c'};
    std::copy(name, name + 8, b.begin() + std::ptrdiff_t(section));
    TestPeImage::put32(b, section + 8, 0x100);   // virtual size
    TestPeImage::put32(b, section + 12, 0x1000); // virtual address
    TestPeImage::put32(b, section + 16, 0x100);  // raw size
    TestPeImage::put32(b, section + 20, 0x200);  // raw offset

    const std::size_t r = 0x200;
    TestPeImage::put16(b, r + 14, 1);
    TestPeImage::put32(b, r + 16, layout.resourceType);
    TestPeImage::put32(b, r + 20, 0x80000000 | 0x18);
    TestPeImage::put16(b, r + 0x18 + 14, 1);
    TestPeImage::put32(b, r + 0x18 + 16, 1);
    TestPeImage::put32(b, r + 0x18 + 20, 0x80000000 | 0x30);
    TestPeImage::put16(b, r + 0x30 + 14, 1);
    TestPeImage::put32(b, r + 0x30 + 16, 0x409);
    TestPeImage::put32(b, r + 0x30 + 20, 0x48);
    TestPeImage::put32(b, r + 0x48, 0x1000 + 0x58); // data entry: RVA, size
    TestPeImage::put32(b, r + 0x48 + 4, 0x5C);
    const std::size_t v = r + 0x58;
    TestPeImage::put16(b, v, 0x5C);
    TestPeImage::put16(b, v + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < sizeof key; ++i)
        TestPeImage::put16(b, v + 6 + 2 * i, std::uint16_t(key[i]));
    const std::size_t fixed = v + 0x28;
    TestPeImage::put32(b, fixed, 0xFEEF04BD);
    TestPeImage::put32(b, fixed + 4, 0x00010000);
    TestPeImage::put32(b, fixed + 8, layout.fileMs);
    TestPeImage::put32(b, fixed + 12, layout.fileLs);
    TestPeImage::put32(b, fixed + 16, layout.productMs);
    TestPeImage::put32(b, fixed + 20, layout.productLs);
    b.resize(0x300, 0);
    return b;
}

class ExeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("bncs-exe-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      std::time_t mtime = 0) {
        const auto path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST(PeProductVersion, ReadsTheProductVersionOfPe32AndPe32Plus) {
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        PeLayout layout;
        layout.pe32Plus = plus;
        EXPECT_EQ(peProductVersion(buildPe(layout)), 0x012C0234u);
    }
}

TEST(PeProductVersion, NoVersionWithoutAVersionResource) {
    PeLayout layout;
    layout.resourceType = 3; // icons only
    EXPECT_FALSE(peProductVersion(buildPe(layout)));
    auto broken = buildPe(PeLayout{});
    TestPeImage::put32(broken, 0x200 + 0x58 + 0x28, 0x12345678); // wrong signature
    EXPECT_FALSE(peProductVersion(broken));
    const std::string text = "just some text, not an executable";
    EXPECT_FALSE(peProductVersion(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

TEST(PeProductVersion, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    const std::string exe = readWholeFile(bncsDataPath("pe/test_i686_v1.exe"));
    const std::vector<std::uint8_t> whole(exe.begin(), exe.end());
    const auto full = peProductVersion(whole);
    ASSERT_TRUE(full);
    std::size_t firstComplete = whole.size();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizer sees any read past it.
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        const auto v = peProductVersion(prefix);
        if (v) {
            EXPECT_EQ(*v, *full);
            firstComplete = std::min(firstComplete, n);
        }
    }
    EXPECT_LT(firstComplete, whole.size()) << "the version is found before the file ends";
}

TEST(PeProductVersion, SurvivesHostileOffsets) {
    auto pe = buildPe(PeLayout{});
    TestPeImage::put32(pe, 0x3C, 0xFFFFFFF0); // PE header far beyond the end
    EXPECT_FALSE(peProductVersion(pe));
    pe = buildPe(PeLayout{});
    TestPeImage::put16(pe, 0x46, 0xFFFF); // 65535 sections
    EXPECT_FALSE(peProductVersion(pe));
    pe = buildPe(PeLayout{});
    TestPeImage::put32(pe, 0x200 + 20, 0xFFFFFFFF); // resource subdirectory offset out of range
    EXPECT_FALSE(peProductVersion(pe));
    pe = buildPe(PeLayout{});
    TestPeImage::put16(pe, 0x200 + 14, 0xFFFF); // more entries than the file holds
    TestPeImage::put32(pe, 0x200 + 16, 99);
    EXPECT_FALSE(peProductVersion(pe));
}

TEST_F(ExeFiles, TextHasNameUtcTimeAndSize) {
    const auto path = write("Game.exe", buildPe(PeLayout{}), 1234567890);
    const auto info = getExeInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, "Game.exe 02/13/09 23:31:30 768");
    EXPECT_TRUE(info->hasVersion);
    EXPECT_EQ(info->version, 0x012C0234u);
    EXPECT_EQ(exeInfoText("C:\\Games\\war3.exe", 0, 5), "war3.exe 01/01/70 00:00:00 5");
}

TEST_F(ExeFiles, FilesWithoutAVersionStillGiveTheirText) {
    const auto notPe = write("war3.exe", {'h', 'i'}, 0);
    const auto info = getExeInfo(notPe);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->hasVersion);
    EXPECT_EQ(info->version, 0u);
    EXPECT_EQ(info->text, "war3.exe 01/01/70 00:00:00 2");
}

TEST_F(ExeFiles, MacPlatformsUseTheLastFourBytes) {
    const auto path = write("Game", {9, 9, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(getExeInfo(path, ExePlatform::Mac)->version, 0x12345678u);
    const auto tiny = write("Tiny", {1, 2});
    EXPECT_FALSE(getExeInfo(tiny, ExePlatform::OSX)->hasVersion);
}

TEST_F(ExeFiles, MissingFilesAndFoldersGiveNothing) {
    EXPECT_FALSE(getExeInfo((m_dir / "missing.exe").string()));
    EXPECT_FALSE(getExeInfo(m_dir.string()));
}
