/*
 * Tests the profile functions, which keep typed settings under the current user's application key
 * in a store redirected by IsolatedSettings. Section and value names ignore case, integers are
 * stored as 32-bit DWORDs, and a value stored with the other type reads as the caller's default.
 */
#include "common/profile.h"

#include <gtest/gtest.h>

#include "platform/registry_store.h"
#include "support/isolated_settings.h"

namespace store = platform::registry;

TEST(Profile, ReadsAndWritesTheApplicationKey) {
    testsupport::IsolatedSettings settings;
    EXPECT_EQ(GetProfileInt("System", "StepDelay", 10), 10);
    EXPECT_EQ(GetProfileString("System", "ErrorLog", "error.log"), "error.log");
    ASSERT_TRUE(WriteProfileInt("System", "StepDelay", -5));
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", "mine.log"));
    EXPECT_EQ(GetProfileInt("system", "stepdelay", 10), -5);
    EXPECT_EQ(SafeGetProfileInt("SYSTEM", "StepDelay", 10), -5);
    EXPECT_EQ(GetProfileString("System", "ErrorLog"), "mine.log");

    store::Value value;
    ASSERT_EQ(store::QueryValue(store::Hive::CurrentUser, "Software\\Quorvane\\Orvandel\\System",
                                "StepDelay", value),
              platform::kErrorSuccess);
    // -5 stored as an unsigned 32-bit DWORD is 0xFFFFFFFB.
    EXPECT_EQ(value, store::Value::DWord(0xFFFFFFFB));
}

TEST(Profile, AValueOfTheOtherTypeReadsAsTheDefault) {
    testsupport::IsolatedSettings settings;
    ASSERT_TRUE(WriteProfileString("System", "KeyDelay", "5"));
    ASSERT_TRUE(WriteProfileInt("System", "Editor", 3));
    // A stored string is not converted to a number, and a stored number is not turned into a
    // string; the default comes back instead.
    EXPECT_EQ(GetProfileInt("System", "KeyDelay", 1), 1);
    EXPECT_EQ(GetProfileString("System", "Editor", "Notepad.exe"), "Notepad.exe");
}
