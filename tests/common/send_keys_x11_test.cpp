// Keystroke texts typed into a real window on the test X server.
#include <gtest/gtest.h>

#include <ctime>

#include "common/profile.h"
#include "common/send_keys.h"
#include "harness/x11_test_display.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::FocusedProbe;

// Each test needs the test X server and gets fresh isolated settings, so a KeyDelay or other
// setting cannot leak between tests.
class SendKeysX11 : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server"; }
    testsupport::IsolatedSettings m_settings;
};

// The local year is the expected output of {year} and of %Y in {fdate}.
std::string ThisYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900);
}

// The result field holds the expected SendKeys return value; -16 is the value expected when a text
// ends inside an unclosed brace.
struct Case {
    std::string keys;
    std::string text;                  // the characters that arrive
    std::vector<std::string> presses;  // the keys pressed, when it matters
    int result = 0;
};

TEST_F(SendKeysX11, TheProbeReceivesWhatEachTextTypes) {
    // The cases cover these rules: + shifts the next key or a parenthesised group, while ^ and %
    // add Ctrl and Alt without producing text. Braces escape the special characters, and {a 3}
    // repeats a key. A brace name that is not a known key, such as {xyz} or {unknown-name}, types
    // only its first character. Bytes that are not valid UTF-8 are taken as Latin-1, and {fdate}
    // formats the date with its quoted pattern.
    const std::vector<Case> cases = {
        {"abc XYZ 123 !@#$&*_=?", "abc XYZ 123 !@#$&*_=?", {}},
        {"+abc+(abc)d", "AbcABCd", {}},
        {"^(ac)%f", "", {"ctrl+a", "ctrl+c", "alt+f"}},
        {"{+}{%}{^}{~}{(}{)}{{}{}}", "+%^~(){}", {}},
        {"{a 3}{xyz}{B 2}", "aaaxBB", {}},
        {"{tab 3}~{bksp}{esc}{f5}{home}{delete}{pgdn}",
         "",
         {"Tab", "Tab", "Tab", "Return", "BackSpace", "Escape", "F5", "Home", "Delete", "Next"}},
        {"{numpad1}{numpad0}{add}{subtract}{multiply}{divide}{decimal}", "10+-*/.", {}},
        {"h\xC3\xA9llo \xE2\x82\xAC \xC3\xB1 \xC3\x9F \xD0\xB6 \xC3\xA4\xC3\xA9",
         "h\xC3\xA9llo \xE2\x82\xAC \xC3\xB1 \xC3\x9F \xD0\xB6 \xC3\xA4\xC3\xA9",
         {}},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9", {}},  // Latin-1 bytes
        {"{year}/{fdate \"%Y+%%^\"}", ThisYear() + "/" + ThisYear() + "+%^", {}},
        {"ab{tab", "ab", {}, -16},
        {"+(x{ab", "X", {}, -16},
        {"{delay 20}z{unknown-name}", "zu", {}},
    };
    for (const Case& c : cases) {
        // A fresh probe for every case keeps one case's text from showing up in the next.
        FocusedProbe target("SendKeys probe");
        EXPECT_EQ(SendKeys(c.keys.c_str()), c.result) << c.keys;
        // Settle has to succeed before the probe's received text is compared.
        ASSERT_TRUE(target.Settle()) << c.keys;
        EXPECT_EQ(target.Probe().Text(), c.text) << c.keys;
        if (!c.presses.empty()) {
            std::vector<std::string> presses = target.Probe().Keys();
            presses.pop_back();  // the marker
            EXPECT_EQ(presses, c.presses) << c.keys;
        }
    }
}

TEST_F(SendKeysX11, CapsLockIsOffWhileTypingAndRestoredAfter) {
    FocusedProbe target("Caps probe");
    SetCapsLock(1);
    ASSERT_TRUE(GetCapsLock());
    // Although Caps Lock is on, the text arrives in the case it was written in, and the lock is on
    // again afterwards.
    SendKeys("abc+d");
    EXPECT_TRUE(GetCapsLock());
    SetCapsLock(0);
    EXPECT_FALSE(GetCapsLock());
    SendKeys("e");
    ASSERT_TRUE(target.Settle());
    EXPECT_EQ(target.Probe().Text(), "abcDe");
}

TEST_F(SendKeysX11, ActivateSwitchesTheWindowThatReceivesKeys) {
    testsupport::ProbeWindow other("Activate target");
    ASSERT_TRUE(other.WaitForLine("ready"));
    testsupport::WaitForWindow("Activate target");
    FocusedProbe first("Activate source");
    // The activate title may be quoted or surrounded by spaces; after each switch, the following
    // keys go to the newly activated window.
    SendKeys("x{activate \"Activate target\"}y{activate   Activate source  }z");
    ASSERT_TRUE(first.Settle());
    EXPECT_EQ(first.Probe().Text(), "xz");
    // The other probe reads its keys in its own time.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !other.Text().empty(); }));
    EXPECT_EQ(other.Text(), "y");
}

TEST_F(SendKeysX11, StuffOneKeySendsOneUnit) {
    FocusedProbe target("Stuff probe");
    char text[] = "+(ab)c";
    char* cursor = text;
    // One unit here is the shift together with its group, typed as AB; the cursor stops at the
    // closing parenthesis.
    EXPECT_EQ(StuffOneKey(&cursor), 1);
    EXPECT_STREQ(cursor, ")c");
    ASSERT_TRUE(target.Settle());
    EXPECT_EQ(target.Probe().Text(), "AB");
}

TEST_F(SendKeysX11, TheKeyDelayComesFromTheSettingsUnlessSet) {
    ASSERT_TRUE(WriteProfileInt("System", "KeyDelay", 0));
    // A delay of 0 goes back to the KeyDelay setting written above, and an explicit delay of 5 is
    // then accepted.
    SetSendKeysDelay(0);  // back to the setting
    EXPECT_TRUE(SetSendKeysDelay(5));
    FocusedProbe target("Delay probe");
    EXPECT_EQ(SendKeys("ok"), 0);
    ASSERT_TRUE(target.Settle());
    EXPECT_EQ(target.Probe().Text(), "ok");
}

}  // namespace
