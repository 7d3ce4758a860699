/*
 * Checks that the file version is read from program images built byte by byte in memory, both
 * through VersionFromImage on the bytes and through GetVersionInfo4 on a written file. Input that
 * is not such an image answers "Unknown", and so do truncated or damaged images, without reading
 * out of bounds. ImageBuilder lays out one header, one section and a three-level resource tree in
 * a zero-filled 0x400-byte buffer; the tests then cut it short or overwrite single bytes of that
 * layout.
 */
#include "common/version_info.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Builds a small program image with one resource section holding a version
// resource (type 16, name 1, language 0x409) for the version a.b.c.d.
class ImageBuilder {
  public:
    // The wide variant changes the optional-header size and the value written at its start, which
    // moves the data directories and the section table 16 bytes later.
    explicit ImageBuilder(bool wide = false) : m_wide(wide), m_bytes(0x400, '\0') {}

    std::string Build(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Put16(0x00, 0x5A4D);
        Put32(0x3C, 0x40);
        Put32(0x40, 0x00004550);
        Put16(0x46, 1);                     // one section
        Put16(0x54, m_wide ? 0xF0 : 0xE0);  // optional header size
        const std::size_t optional = 0x58;
        Put16(optional, m_wide ? 0x20B : 0x10B);
        // With the optional header at 0x58 the directories begin at 0xB8, or 0xC8 wide.
        const std::size_t directories = optional + (m_wide ? 112 : 96);
        Put32(directories + 16, 0x1000);  // resources at 0x1000
        Put32(directories + 20, 0x100);
        // The section table follows the optional header: 0x138, or 0x148 wide.
        const std::size_t section = optional + (m_wide ? 0xF0 : 0xE0);
        Put32(section + 8, 0x200);    // virtual size
        Put32(section + 12, 0x1000);  // virtual address
        Put32(section + 16, 0x200);   // raw size
        // Virtual address 0x1000 maps to file offset 0x200, so a relative address 0x1000 + x is
        // read at 0x200 + x.
        Put32(section + 20, 0x200);   // raw offset
        const std::size_t res = 0x200;
        // Each directory takes 0x18 bytes: 16 of header, then one 8-byte entry. The high bit marks
        // a target as another directory and the low bits give its offset from res, so 0x18 and
        // 0x30 name the next two; the last target, 0x48, has no high bit and leads to the data
        // entry.
        Directory(res + 0x00, 16, 0x80000000 | 0x18);
        Directory(res + 0x18, 1, 0x80000000 | 0x30);
        Directory(res + 0x30, 0x409, 0x48);
        // 0x1058 is read at file offset 0x258, which is info; the size 0x5C equals the length
        // written at info.
        Put32(res + 0x48, 0x1000 + 0x58);  // data entry: where the version info is
        Put32(res + 0x4C, 0x5C);
        const std::size_t info = res + 0x58;
        Put16(info, 0x5C);
        Put16(info + 2, 52);
        const char* key = "VS_VERSION_INFO";
        // The key goes in as 16-bit characters from info + 6; its terminator comes from the zero
        // fill, and after padding the fixed part starts at info + 40, 0x280 in the file.
        for (std::size_t i = 0; key[i] != '\0'; ++i)
            Put16(info + 6 + 2 * i, static_cast<std::uint16_t>(key[i]));
        const std::size_t fixed = info + 40;
        Put32(fixed, 0xFEEF04BD);
        Put32(fixed + 4, 0x00010000);
        // Each 32-bit word packs two parts with the first in the high half, so 2 and 3 become
        // 0x00020003.
        Put32(fixed + 8, static_cast<std::uint32_t>(a) << 16 | b);
        Put32(fixed + 12, static_cast<std::uint32_t>(c) << 16 | d);
        return m_bytes;
    }

    // Little-endian: low byte first.
    void Put16(std::size_t at, std::uint16_t v) {
        m_bytes[at] = static_cast<char>(v & 0xFF);
        m_bytes[at + 1] = static_cast<char>(v >> 8);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        Put16(at, static_cast<std::uint16_t>(v & 0xFFFF));
        Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }

  private:
    // Writes a directory holding one id entry, leaving its other header fields zero.
    void Directory(std::size_t at, std::uint32_t id, std::uint32_t target) {
        Put16(at + 14, 1);
        Put32(at + 16, id);
        Put32(at + 20, target);
    }

    bool m_wide;
    std::string m_bytes;
};

}  // namespace

TEST(VersionInfo, ReadsTheFileVersionOfProgramImages) {
    EXPECT_EQ(VersionFromImage(ImageBuilder().Build(2, 3, 4, 5)), "2.3.4.5");
    EXPECT_EQ(VersionFromImage(ImageBuilder(true).Build(10, 0, 19041, 65535)), "10.0.19041.65535");

    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("app.exe"), ImageBuilder().Build(1, 0, 0, 7));
    EXPECT_EQ(GetVersionInfo4(dir.File("app.exe").c_str()), "1.0.0.7");
}

TEST(VersionInfo, AnythingElseIsUnknown) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("text.txt"), "just text");
    EXPECT_EQ(GetVersionInfo4(dir.File("text.txt").c_str()), "Unknown");
    EXPECT_EQ(GetVersionInfo4(dir.File("missing.exe").c_str()), "Unknown");
    // A directory, a null path and an existing file that is not such an image all answer "Unknown"
    // too.
    EXPECT_EQ(GetVersionInfo4(dir.Path().c_str()), "Unknown");
    EXPECT_EQ(GetVersionInfo4(nullptr), "Unknown");
    EXPECT_EQ(GetVersionInfo4("/bin/sh"), "Unknown");
}

TEST(VersionInfo, CutOrDamagedImagesAreUnknownNeverOverrun) {
    const std::string image = ImageBuilder().Build(2, 3, 4, 5);
    // Every prefix shorter than the end of the fixed part must answer "Unknown".
    for (std::size_t length = 0; length < 0x290; ++length)  // the fixed part ends at 0x290
        EXPECT_EQ(VersionFromImage(std::string_view(image).substr(0, length)), "Unknown") << length;
    EXPECT_EQ(VersionFromImage(std::string_view(image).substr(0, 0x290)), "2.3.4.5");

    ImageBuilder looping;
    std::string loop = looping.Build(1, 2, 3, 4);
    // Zeroing the low byte of the type entry's target turns 0x80000018 into 0x80000000, a
    // directory at offset 0, which is the type directory itself.
    loop[0x200 + 20] = 0;  // the type directory points back at itself
    EXPECT_EQ(VersionFromImage(loop), "Unknown");

    std::string noSignature = ImageBuilder().Build(1, 2, 3, 4);
    // Clears the first byte of the fixed part's signature at 0x280.
    noSignature[0x200 + 0x58 + 40] = 0;
    EXPECT_EQ(VersionFromImage(noSignature), "Unknown");
}
