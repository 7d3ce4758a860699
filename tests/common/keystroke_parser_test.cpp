// The keystroke language as parsed actions, unit by unit.
#include "common/keystroke_parser.h"

#include <gtest/gtest.h>

#include "common/special_keys.h"
#include "common/utf8.h"

namespace {

// One line per text: units separated by " | ", actions by blanks; the result
// of the last unit in angle brackets.
std::string Render(const std::vector<KeystrokeUnit>& units) {
    // Renders a held modifier as "+code" and its release as "-code", a key as "k<code>x<count>",
    // and a character quoted, with "x<n>" only when n is not 1. A pause is "p<n>", a value
    // "v<code>" with ":n" when it has a number, and activation and date formats are "act[...]" and
    // "fmt[...]". For example, "+a" renders as "+16 'a' -16 | <0>".
    std::string out;
    for (const KeystrokeUnit& unit : units) {
        // Compares addresses to tell the first unit, so that no separator comes before it.
        if (&unit != &units.front()) out += " | ";
        std::string actions;
        for (const KeyAction& a : unit.actions) {
            if (!actions.empty()) actions += ' ';
            switch (a.kind) {
                case KeyAction::Kind::ModifierDown:
                    actions += "+" + std::to_string(a.code);
                    break;
                case KeyAction::Kind::ModifierUp:
                    actions += "-" + std::to_string(a.code);
                    break;
                case KeyAction::Kind::Key:
                    actions += "k" + std::to_string(a.code) + "x" + std::to_string(a.number);
                    break;
                case KeyAction::Kind::Character: {
                    std::string ch;
                    AppendUtf8(ch, a.character);
                    actions += "'" + ch + "'";
                    if (a.number != 1) actions += "x" + std::to_string(a.number);
                    break;
                }
                case KeyAction::Kind::Pause:
                    actions += "p" + std::to_string(a.number);
                    break;
                case KeyAction::Kind::Value:
                    actions += "v" + std::to_string(a.code) +
                               (a.hasNumber ? ":" + std::to_string(a.number) : "");
                    break;
                case KeyAction::Kind::Activate:
                    actions += "act[" + a.text + "]";
                    break;
                case KeyAction::Kind::FormatDate:
                    actions += "fmt[" + a.text + "]";
                    break;
            }
        }
        out += actions;
        // Only a unit whose result is not kUnitSent shows it: 0 at the normal end of the text, -16
        // when a brace is left open.
        if (unit.result != kUnitSent)
            out += (actions.empty() ? "<" : " <") + std::to_string(unit.result) + ">";
    }
    return out;
}

struct Case {
    const char* text;
    const char* parsed;
};

class KeystrokeParser : public ::testing::TestWithParam<Case> {};

TEST_P(KeystrokeParser, ParsesUnits) {
    EXPECT_EQ(Render(ParseKeystrokes(GetParam().text)), GetParam().parsed) << GetParam().text;
}

// In the expected strings, an empty unit shows as nothing between two separators, and codes 16, 17
// and 18 are what '+', '^' and '%' hold.
INSTANTIATE_TEST_SUITE_P(
    Language, KeystrokeParser,
    ::testing::Values(
        // characters, Enter, empty text
        Case{"", "<0>"}, Case{"ab", "'a' | 'b' | <0>"}, Case{"~", "k13x1 | <0>"},
        // modifiers hold the next unit; a group is one unit; ")" is its own empty unit
        Case{"+a", "+16 'a' -16 | <0>"}, Case{"^%b", "+17 +18 'b' -18 -17 | <0>"},
        Case{"+(ab)c", "+16 'a' 'b' -16 |  | 'c' | <0>"}, Case{"^(ac)", "+17 'a' 'c' -17 |  | <0>"},
        Case{"()", " |  | <0>"}, Case{"(a", "'a' | <0>"}, Case{")", " | <0>"},
        // a group ends at the first ")" even when nested
        Case{"((a)b)", "'a' |  | 'b' |  | <0>"},
        // a modifier at the end of the text
        Case{"+", "+16 -16 <0>"},
        // one character in braces is that character
        Case{"{+}{%}{^}{~}{(}{{}{}}", "'+' | '%' | '^' | '~' | '(' | '{' | '}' | <0>"},
        Case{"{\xC3\xA9}", "'\xC3\xA9' | <0>"},
        // special keys, counts, case of names
        Case{"{tab 3}", "k9x3 | <0>"}, Case{"{TAB}{Enter}{f24}", "k9x1 | k13x1 | k135x1 | <0>"},
        Case{"{tab 0}{tab -2}", " |  | <0>"},
        Case{"{numpad7}{decimal}{apps}", "k103x1 | k110x1 | k93x1 | <0>"},
        Case{"{tab x}", "k9x1 | <0>"}, Case{"{tab 99999999999}", "k9x2147483647 | <0>"},
        // unknown names type their first character, n times
        Case{"{xyz}", "'x' | <0>"}, Case{"{a 3}", "'a'x3 | <0>"}, Case{"{}", " | <0>"},
        Case{"{\xC3\xA9t\xC3\xA9 2}", "'\xC3\xA9'x2 | <0>"},
        // delays, dates, activation
        Case{"{delay 500}", "p500 | <0>"}, Case{"{delay}", "p1 | <0>"},
        Case{"{delay -5}", "p0 | <0>"},
        Case{"{date}{date -1}{time +30}", "v148 | v148:-1 | v149:30 | <0>"},
        Case{"{day 40}{hour 5}{second}", "v150:40 | v153:5 | v155 | <0>"},
        Case{"{activate  \"My Window\" }", "act[My Window] | <0>"},
        Case{"{activate Plain}", "act[Plain] | <0>"}, Case{"{fdate \"%H+%M\"}", "fmt[%H+%M] | <0>"},
        Case{"{fdate}", "fmt[] | <0>"}, Case{"{fdate \"}", "fmt[\"] | <0>"},
        Case{"{fdate %Y}", "fmt[%Y] | <0>"},
        // a brace never closed ends the text, releasing held modifiers
        Case{"abc{tab", "'a' | 'b' | 'c' | <-16>"}, Case{"+(a{tab", "+16 'a' -16 <-16>"},
        // bytes that are not UTF-8 stand for themselves
        Case{"\xE9\xFF", "'\xC3\xA9' | '\xC3\xBF' | <0>"}));

// A million openers followed by 'x' must be read as one unit that ends just past the 'x'. Each
// modifier adds a down and an up action, giving 2 000 001 actions; group openers add none, leaving
// only 'x'.
TEST(KeystrokeParserDepth, LongRunsOfModifiersAndGroupsStayOffTheStack) {
    for (char opener : {'+', '^', '%', '('}) {
        const std::string text(1'000'000, opener);
        std::size_t pos = 0;
        std::vector<KeyAction> actions;
        EXPECT_EQ(ParseKeystrokeUnit(text + "x", pos, actions), kUnitSent);
        EXPECT_EQ(pos, text.size() + 1);
        const std::size_t expected = opener == '(' ? 1 : 2 * text.size() + 1;
        EXPECT_EQ(actions.size(), expected) << opener;
    }
}

// For "+(ab)c{tab 2}", "+(ab" ends at 4 before the ")", the ")" alone ends at 5, "c" ends at 6,
// and "{tab 2}" ends at 13, the text's length.
TEST(KeystrokeParserStuffing, UnitsAdvanceTheCursorExactly) {
    const std::string text = "+(ab)c{tab 2}";
    std::vector<std::size_t> stops;
    std::size_t pos = 0;
    std::vector<KeyAction> actions;
    while (ParseKeystrokeUnit(text, pos, actions) == kUnitSent) stops.push_back(pos);
    EXPECT_EQ(stops, (std::vector<std::size_t>{4, 5, 6, 13}));
}

TEST(SpecialKeyTable, HasItsEntriesInOrder) {
    // 76 entries, at indices 0 to 75; index 76 and a null output pointer are both refused.
    ASSERT_EQ(GetSpecialSendKeysArraySize(), 76);
    SENDKEYINFO info{};
    struct Row {
        unsigned index;
        const char* name;
        const char* keyword;
        int code;
    };
    for (const Row& row :
         {Row{0, "Backspace", "bksp", 8}, Row{7, "Enter", "enter", 13}, Row{22, "F1", "F1", 112},
          Row{45, "F24", "F24", 135}, Row{55, "Activate Window", "activate", 156},
          Row{65, "Num 9", "numpad9", 105}, Row{72, "Custom Date", "fdate", 157},
          Row{75, "Apps", "apps", 93}}) {
        ASSERT_TRUE(GetSpecialSendKeysArrayElement(row.index, &info));
        EXPECT_STREQ(info.pszName, row.name);
        EXPECT_STREQ(info.pszKeyword, row.keyword);
        EXPECT_EQ(info.nKeyCode, row.code);
    }
    // Enter's template is "~", and the custom date entry's template is a complete fdate command
    // with a default format.
    ASSERT_TRUE(GetSpecialSendKeysArrayElement(7, &info));
    EXPECT_STREQ(info.pszTemplate, "~");
    ASSERT_TRUE(GetSpecialSendKeysArrayElement(72, &info));
    EXPECT_STREQ(info.pszTemplate, "{fdate \"%m/%d/%y\"}");
    EXPECT_FALSE(GetSpecialSendKeysArrayElement(76, &info));
    EXPECT_FALSE(GetSpecialSendKeysArrayElement(0, nullptr));
}

}  // namespace
