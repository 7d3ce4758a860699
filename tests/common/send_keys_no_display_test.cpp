// Without a display: keystroke texts are read to the end for their result,
// nothing is typed or waited for, lookups find nothing, and the error log
// says why once.
#include <gtest/gtest.h>

#include "common/profile.h"
#include "common/send_keys.h"
#include "common/window_lookup.h"
#include "support/isolated_settings.h"

TEST(KeystrokesWithoutDisplay, ReturnTheirResultAndLogOneLine) {
    testsupport::IsolatedSettings settings;
    testsupport::ScopedEnv display("DISPLAY", "");
    const std::string log = settings.Dir().File("error.log");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", log));

    EXPECT_FALSE(SetSendKeysDelay(0));  // nothing has set the delay up yet
    EXPECT_TRUE(SetSendKeysDelay(0));
    EXPECT_EQ(SendKeys("abc"), 0);
    EXPECT_EQ(SendKeys("abc{tab"), -16);
    EXPECT_EQ(SendKeys("{delay 100000000}{a 2000000000}"), 0);  // would take days if played
    EXPECT_EQ(SendKeys(nullptr), 0);
    char text[] = "+(ab)c";
    char* cursor = text;
    EXPECT_EQ(StuffOneKey(&cursor), 1);
    EXPECT_STREQ(cursor, ")c");
    EXPECT_FALSE(GetCapsLock());
    SetCapsLock(1);

    EXPECT_EQ(LookupWindowByTitle("*", 1, 1, 0), kNoWindow);
    EXPECT_EQ(LookupWindowByTitle("", 1, 1, 1), kNoWindow);
    EXPECT_EQ(WildcardFindWindow(""), kNoWindow);
    EXPECT_EQ(GetWindowTextA(1), "");

    const std::string written = testsupport::ReadFile(log);
    std::size_t lines = 0;
    for (std::size_t at = written.find("No X display"); at != std::string::npos;
         at = written.find("No X display", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << written;
}
