/*
 * Tests CRegistry's typed writes and reads under HKEY_CURRENT_USER\Software\Test in an isolated
 * store. The tests cover numbers, texts, RECT, POINT, COleDateTimeSpan and arrays, each with its
 * binary layout. StoredBytes reads raw data directly from platform::registry, bypassing CRegistry,
 * so the expected layouts are compared byte by byte. Each call also leaves a last result, type and
 * size that the tests inspect, including after failures.
 */
#include "common/registry.h"

#include <gtest/gtest.h>

#include "platform/registry_store.h"
#include "support/isolated_settings.h"

using namespace platform;
namespace store = platform::registry;

namespace {

class Registry : public ::testing::Test {
  protected:
    // CreateKey also leaves the key open, so the fixture's m_registry writes into Software\Test
    // without calling Open.
    Registry() { m_registry.CreateKey(HKEY_CURRENT_USER, "Software\\Test"); }

    std::string StoredBytes(const char* name) {
        store::Value value;
        EXPECT_EQ(store::QueryValue(store::Hive::CurrentUser, "Software\\Test", name, value),
                  kErrorSuccess);
        return value.data;
    }

    testsupport::IsolatedSettings m_settings;
    CRegistry m_registry;
};

// Packs each number as four little-endian bytes; for example, 0x01020304 becomes 04 03 02 01.
std::string Le32(std::initializer_list<std::uint32_t> numbers) {
    std::string out;
    for (std::uint32_t n : numbers)
        for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

TEST_F(Registry, NumbersAndTexts) {
    ASSERT_TRUE(m_registry.Write("Number", 0x01020304ul));
    // These are the registry type codes: 4 for DWORD, 1 for string and 3 for binary.
    EXPECT_EQ(m_registry.GetLastType(), 4u);
    EXPECT_EQ(m_registry.GetLastSize(), 4u);
    ASSERT_TRUE(m_registry.Write("Text", "hello"));
    EXPECT_EQ(m_registry.GetLastType(), 1u);
    EXPECT_EQ(m_registry.GetLastSize(), 6u);  // with the terminating zero

    unsigned long number = 0;
    // Value names ignore case when read.
    ASSERT_TRUE(m_registry.Read("number", number));
    EXPECT_EQ(number, 0x01020304ul);
    std::string text;
    ASSERT_TRUE(m_registry.Read("TEXT", text));
    EXPECT_EQ(text, "hello");
    ASSERT_TRUE(m_registry.Write("Negative", -1));
    ASSERT_TRUE(m_registry.Read("Negative", number));
    // -1 is stored as 32 bits and reads back as 0xFFFFFFFF.
    EXPECT_EQ(number, 0xFFFFFFFFul);
}

TEST_F(Registry, TextsLongerThanTheBufferFail) {
    ASSERT_TRUE(m_registry.Write("Short", std::string(150, 's')));
    ASSERT_TRUE(m_registry.Write("Long", std::string(250, 'l')));
    ASSERT_TRUE(m_registry.Write("Edge", std::string(199, 'e')));
    std::string text = "unchanged";
    EXPECT_TRUE(m_registry.Read("Short", text));
    EXPECT_EQ(text.size(), 150u);
    // A 199-character text plus its terminator fits the read buffer, but 200 characters do not,
    // which places the limit at 200 bytes.
    EXPECT_TRUE(m_registry.Read("Edge", text));
    text = "unchanged";
    EXPECT_FALSE(m_registry.Read("Long", text));
    EXPECT_EQ(m_registry.GetLastResult(), kErrorMoreData);
    // A failed read leaves the caller's string as it was and sets kErrorMoreData.
    EXPECT_EQ(text, "unchanged");
    ASSERT_TRUE(m_registry.Write("Edge2", std::string(200, 'e')));
    EXPECT_FALSE(m_registry.Read("Edge2", text));

    unsigned long number = 7;
    EXPECT_FALSE(m_registry.Read("Short", number));  // more than four bytes
    EXPECT_EQ(number, 7ul);
}

TEST_F(Registry, RectangleLayout) {
    const RECT rect{10, 20, -30, 40};
    ASSERT_TRUE(m_registry.Write("Rect", rect));
    EXPECT_EQ(m_registry.GetLastType(), 3u);
    // Count 5, then top, bottom, left, right, 0.
    EXPECT_EQ(StoredBytes("Rect"),
              std::string("\x05\x00", 2) + Le32({20, 40, 10, static_cast<std::uint32_t>(-30), 0}));
    RECT back{};
    ASSERT_TRUE(m_registry.Read("Rect", back));
    // Reading the layout back restores all four fields, including the negative right edge.
    EXPECT_EQ(back, rect);
}

TEST_F(Registry, PointAndSpanLayouts) {
    ASSERT_TRUE(m_registry.Write("Point", POINT{-5, 7}));
    EXPECT_EQ(StoredBytes("Point"),
              std::string("\x05\x00", 2) + Le32({static_cast<std::uint32_t>(-5), 7, 0, 0, 0}));
    POINT point{};
    ASSERT_TRUE(m_registry.Read("Point", point));
    EXPECT_EQ(point, (POINT{-5, 7}));

    // 2 days, 3 h, 4 min, 59.9996 s: the half second added makes it 5 minutes.
    const COleDateTimeSpan span(2 + 3 / 24.0 + 4 / 1440.0 + 59.9996 / 86400.0);
    ASSERT_TRUE(m_registry.Write("Span", span));
    // The span is stored as days, hours, minutes, seconds, 0; the 60 rounded seconds carry into
    // the minutes, giving 3 h 5 min 0 s.
    EXPECT_EQ(StoredBytes("Span"), std::string("\x05\x00", 2) + Le32({2, 3, 5, 0, 0}));
    COleDateTimeSpan back;
    ASSERT_TRUE(m_registry.Read("Span", back));
    EXPECT_EQ(back, COleDateTimeSpan(2, 3, 5, 0));
}

TEST_F(Registry, ArraysKeepTheirOwnLayouts) {
    ASSERT_TRUE(m_registry.Write("Words", std::vector<std::uint16_t>{1, 0xABCD}));
    // The layout is a 16-bit count followed by each 16-bit value in little-endian order, so 0xABCD
    // is stored as CD AB.
    EXPECT_EQ(StoredBytes("Words"), std::string("\x02\x00\x01\x00\xCD\xAB", 6));
    ASSERT_TRUE(m_registry.Write("Strings", std::vector<std::string>{"ab", ""}));
    // The count 2 is followed by each string with its length byte in front of its characters, so
    // the empty string is a single zero byte.
    EXPECT_EQ(StoredBytes("Strings"), std::string("\x02\x00\x02"
                                                  "ab\x00",
                                                  6));
    ASSERT_TRUE(m_registry.Write("Bytes", std::vector<std::uint8_t>{9, 8, 7}));

    std::vector<std::uint16_t> words;
    ASSERT_TRUE(m_registry.Read("Words", words));
    EXPECT_EQ(words, (std::vector<std::uint16_t>{1, 0xABCD}));
    std::list<std::string> list{"old"};
    // The read replaces the list's old contents instead of appending to them.
    ASSERT_TRUE(m_registry.Read("Strings", list));
    EXPECT_EQ(list, (std::list<std::string>{"ab", ""}));
    std::vector<std::uint8_t> bytes{1};  // its size before the call does not matter
    ASSERT_TRUE(m_registry.Read("Bytes", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST_F(Registry, OtherTypesLeaveShapesUnchangedButReportTheRead) {
    ASSERT_TRUE(m_registry.Write("Text", "not binary"));
    RECT rect{1, 2, 3, 4};
    // Reading a non-binary value into a shape returns true but leaves the shape untouched.
    EXPECT_TRUE(m_registry.Read("Text", rect));
    EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));
    std::vector<std::uint32_t> numbers{5};
    EXPECT_TRUE(m_registry.Read("Text", numbers));
    EXPECT_EQ(numbers, std::vector<std::uint32_t>{5});
}

TEST_F(Registry, MalformedBinaryValuesFailWithACode) {
    ASSERT_TRUE(m_registry.Write("Three", std::vector<std::uint32_t>{1, 2, 3}));
    RECT rect{1, 2, 3, 4};
    // Twelve bytes of three numbers do not fill a RECT, so the read fails with
    // kErrorInvalidParameter and leaves the RECT untouched.
    EXPECT_FALSE(m_registry.Read("Three", rect));
    EXPECT_EQ(m_registry.GetLastResult(), kErrorInvalidParameter);
    EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));

    ASSERT_EQ(store::SetValue(store::Hive::CurrentUser, "Software\\Test", "Cut",
                              store::Value::Binary(std::string("\x09\x00\x01", 3))),
              kErrorSuccess);
    std::vector<std::string> strings{"keep"};
    // The count says 9 strings but only one byte follows, so the read fails with kErrorInvalidData
    // and the vector keeps "keep".
    EXPECT_FALSE(m_registry.Read("Cut", strings));
    EXPECT_EQ(m_registry.GetLastResult(), kErrorInvalidData);
    EXPECT_EQ(strings, std::vector<std::string>{"keep"});

    ASSERT_TRUE(m_registry.Write("Big", std::vector<std::uint8_t>(5000, 1)));
    std::vector<std::uint8_t> bytes;
    // A 5000-byte array does not fit the binary read buffer and reports kErrorMoreData.
    EXPECT_FALSE(m_registry.Read("Big", bytes));
    EXPECT_EQ(m_registry.GetLastResult(), kErrorMoreData);
}

TEST_F(Registry, KeysOpenVerifyAndDelete) {
    CRegistry registry;  // HKEY_LOCAL_MACHINE
    EXPECT_FALSE(registry.Open(HKEY_CURRENT_USER, "Software\\Missing"));
    EXPECT_EQ(registry.GetLastResult(), kErrorFileNotFound);
    // After a failed Open no key is open, so a write reports kErrorInvalidHandle.
    EXPECT_FALSE(registry.Write("x", 1));  // no key is open now
    EXPECT_EQ(registry.GetLastResult(), kErrorInvalidHandle);

    ASSERT_TRUE(registry.Open(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(registry.GetSubKey(), "Software");
    ASSERT_TRUE(registry.VerifyKey("Test"));
    ASSERT_TRUE(registry.Write("Here", 1));
    // VerifyValue matches names regardless of case.
    EXPECT_TRUE(registry.VerifyValue("here"));
    EXPECT_FALSE(registry.VerifyValue("there"));
    EXPECT_TRUE(registry.DeleteValue("Here"));
    EXPECT_FALSE(registry.DeleteValue("Here"));

    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\Test\\Child"));
    // A key that still has a subkey cannot be deleted and reports kErrorKeyHasChildren.
    EXPECT_FALSE(registry.DeleteValueKey(HKEY_CURRENT_USER, "Software\\Test"));
    EXPECT_EQ(registry.GetLastResult(), kErrorKeyHasChildren);
    EXPECT_TRUE(registry.DeleteValueKey(HKEY_CURRENT_USER, "Software\\Test\\Child"));

    registry.Write("type", 1);
    EXPECT_FALSE(registry.VerifyKey(HKEY_CURRENT_USER, "Nowhere"));
    // The failed check resets the type and size that the write just before it had set.
    EXPECT_EQ(registry.GetLastType(), 0u);
    EXPECT_EQ(registry.GetLastSize(), 0u);
}
