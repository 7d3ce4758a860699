// Title bytes of other programs decoded to UTF-8: the ISO 2022 sets X
// clients write in COMPOUND_TEXT, Latin-1, and broken UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "x11_compound_text.h"

namespace {

using platform::x11::CompoundTextToUtf8;
using platform::x11::Latin1ToUtf8;
using platform::x11::SanitizeUtf8;

// Each case pairs input bytes with the UTF-8 the decoder must produce. The cases cover the
// character sets selected by escape sequences, their effect on the left and right halves, and a
// set of malformed inputs whose bad parts must become replacement characters while the readable
// text around them is kept.
TEST(CompoundText, DecodesTheSetsClientsWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"ASCII", "plain title", "plain title"},
        {"Latin-1 on the right half by default", "Caf\xE9", "Caf\xC3\xA9"},
        {"Latin-9", "\x1B-b\xA4", "\xE2\x82\xAC"},
        {"Greek", "\x1B-F\xE1", "\xCE\xB1"},
        {"Cyrillic", "\x1B-L\xD6", "\xD0\xB6"},
        {"JIS X 0208 on the left half", "\x1B$(BCf\x1B(B!", "\xE4\xB8\xAD!"},
        {"GB 2312 on the right half", "\x1B$)A\xD6\xD0", "\xE4\xB8\xAD"},
        {"KS C 5601 on the right half", "\x1B$)C\xC7\xD1", "\xED\x95\x9C"},
        {"the short form of JIS X 0208", "\x1B$BCf", "\xE4\xB8\xAD"},
        {"JIS X 0201 katakana", "\x1B)I\xB1", "\xEF\xBD\xB1"},
        {"a UTF-8 segment", "a\x1B%G\xE2\x82\xAC\x1B%@b",
         "a\xE2\x82\xAC"
         "b"},
        {"tab and newline pass", "a\tb\nc", "a\tb\nc"},
        {"an unknown set", "\x1B-Z\xA1\xA2", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an escape cut short", "ab\x1B", "ab\xEF\xBF\xBD"},
        {"an extended segment is not read", "\x1B%/1", "\xEF\xBF\xBD%/1"},
        {"a control byte",
         "a\x01"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"a double-byte character cut short", "\x1B$)A\xD6", "\xEF\xBF\xBD"},
        {"broken UTF-8 inside a segment", "\x1B%G\xE2\x82\x1B%@", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // The case's description goes into the failure message, so a failing set is named without a
    // row number.
    for (const Case& c : cases) EXPECT_EQ(CompoundTextToUtf8(c.bytes), c.utf8) << c.what;
}

// Latin1ToUtf8 turns each high byte into a two-byte sequence. SanitizeUtf8 passes valid text
// through unchanged.
TEST(CompoundText, Latin1AndBrokenUtf8) {
    EXPECT_EQ(Latin1ToUtf8("d\xE9j\xE0"), "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(SanitizeUtf8("ok \xE4\xB8\xAD"), "ok \xE4\xB8\xAD");
    // Each rejected sequence gives one replacement per byte of input, not one per sequence: two
    // bytes in, two replacements out.
    EXPECT_EQ(SanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(SanitizeUtf8("\xF4\x90\x80\x80"),  // beyond U+10FFFF
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
