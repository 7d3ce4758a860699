/*
 * Pins the byte format of ArchiveWriter and ArchiveReader. Counts and string lengths escape to
 * wider fields through marker values, and a marked string is UTF-16LE that is read back as UTF-8.
 * Numbers are little-endian, and short or oversized input makes a read fail without moving the
 * position.
 */
#include "common/archive_bytes.h"

#include <gtest/gtest.h>

namespace {

// Lower-case hex of at most limit bytes, so a test compares only the prefix it cares about.
std::string Hex(const std::string& bytes, size_t limit = 16) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

TEST(ArchiveBytes, CountsUseTheirEscapes) {
    struct Case {
        std::uint64_t count;
        const char* prefix;
    } cases[] = {{0, "0000"},
                 {0xFFFE, "feff"},
                 {0xFFFF, "ffffffff0000"},
                 {0x12345678, "ffff78563412"},
                 {0xFFFFFFFFull, "ffffffffffffffffffff00000000"}};
    for (const auto& c : cases) {
        ArchiveWriter writer;
        writer.WriteCount(c.count);
        EXPECT_EQ(Hex(writer.Bytes(), 32), c.prefix) << c.count;
        ArchiveReader reader(writer.Bytes());
        std::uint64_t count = 0;
        ASSERT_TRUE(reader.ReadCount(count, 0));
        EXPECT_EQ(count, c.count);
    }
}

TEST(ArchiveBytes, StringsUseTheirLengthEscapes) {
    struct Case {
        size_t length;
        const char* prefix;
    } cases[] = {{0, "00"},          {3, "03616161"},      {0xFE, "fe61"},
                 {0xFF, "ffff0061"}, {0xFFFD, "fffdff61"}, {0xFFFE, "fffffffeff000061"}};
    for (const auto& c : cases) {
        ArchiveWriter writer;
        const std::string text(c.length, 'a');
        writer.WriteString(text);
        EXPECT_EQ(Hex(writer.Bytes(), 8).substr(0, std::string(c.prefix).size()), c.prefix)
            << c.length;
        ArchiveReader reader(writer.Bytes());
        std::string back;
        ASSERT_TRUE(reader.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

TEST(ArchiveBytes, WideStringsBecomeUtf8) {
    // FF FEFF marker, length 2, then "é€" in UTF-16LE.
    const std::string bytes("\xFF\xFE\xFF\x02\xE9\x00\xAC\x20", 8);
    ArchiveReader reader(bytes);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "\xC3\xA9\xE2\x82\xAC");
}

TEST(ArchiveBytes, ShortDataIsRefusedNotOverrun) {
    const std::string cases[] = {
        std::string("\x05"
                    "abc",
                    4),                                  // string longer than the data
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),  // huge length escape, no data
        std::string("\xFF", 1),                          // escape cut short
    };
    for (const auto& bytes : cases) {
        ArchiveReader reader(bytes);
        std::string text;
        EXPECT_FALSE(reader.ReadString(text));
        // A failed read leaves the position at the start rather than partly consumed.
        EXPECT_EQ(reader.Position(), 0u);
    }
    const std::string countBytes("\xFF\xFF\x00\x00\x00\x10", 6);
    ArchiveReader counts(countBytes);
    std::uint64_t count = 0;
    EXPECT_FALSE(counts.ReadCount(count, 4));  // 2^28 elements of 4 bytes cannot follow
    std::uint32_t dword = 0;
    const std::string threeBytes("\x01\x02\x03", 3);
    ArchiveReader three(threeBytes);
    EXPECT_FALSE(three.ReadDWord(dword));
}

TEST(ArchiveBytes, NumbersAreLittleEndian) {
    ArchiveWriter writer;
    writer.WriteWord(0x0102);
    writer.WriteDWord(0x03040506);
    writer.WriteInt32(-2);
    writer.WriteDouble(1.5);
    // 1.5 is the IEEE 754 double 0x3FF8000000000000, hence six zero bytes and then f8 3f.
    EXPECT_EQ(Hex(writer.Bytes(), 32), "020106050403feffffff000000000000f83f");
    ArchiveReader reader(writer.Bytes());
    std::uint16_t w = 0;
    std::uint32_t d = 0;
    std::int32_t i = 0;
    double x = 0;
    ASSERT_TRUE(reader.ReadWord(w) && reader.ReadDWord(d) && reader.ReadInt32(i) &&
                reader.ReadDouble(x));
    EXPECT_EQ(w, 0x0102);
    EXPECT_EQ(d, 0x03040506u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(x, 1.5);
}
