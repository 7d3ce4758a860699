/*
 * Tests the file queries on Windows-style paths: FileExists with * and ? wildcards, including
 * paths given through a mapped drive letter, and GetFileDateTime on a file whose times were set.
 * The settings come from IsolatedSettings, so the Q: mapping made here lasts only for this test.
 */
#include "common/file_queries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "common/drive_map.h"
#include "support/isolated_settings.h"

TEST(FileQueries, ExistenceWithWindowsWildcards) {
    testsupport::IsolatedSettings settings;
    const testsupport::TempDir& dir = settings.Dir();
    // The mixed-case name makes it possible to tell wildcard matches apart from exact names.
    testsupport::WriteFile(dir.File("Report.TXT"), "x");
    testsupport::WriteFile(dir.File("noext"), "x");
    testsupport::WriteFile(dir.File("[a].log"), "x");
    ASSERT_TRUE(MapDriveLetter('Q', dir.Path()));
    struct Case {
        std::string path;
        int exists;
    } cases[] = {
        {dir.File("*.txt"), 1},
        {dir.File("*.*"), 1},
        {dir.File("REPORT.???"), 1},
        {dir.File("*.doc"), 0},
        {dir.File("[a].*"), 1},
        {dir.File("Report.TXT"), 1},
        {dir.File("report.txt"), 0},
        {"Q:\\*.txt", 1},
        {"Q:\\noext", 1},
        {"Z:\\*.txt", 0},
        {dir.File("."), 0},
        {dir.File(".."), 0},
        {dir.File("missing/*.txt"), 0},
        {"", 0},
        {dir.Path(), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(c.path.c_str()), c.exists) << c.path;
    EXPECT_EQ(FileExists(nullptr), 0);
}

TEST(FileQueries, AnEmptyDirectoryHasNoMatchForStarDotStar) {
    testsupport::TempDir dir;
    // An empty directory still has "." and "..", so this shows that they are never matched.
    EXPECT_EQ(FileExists(dir.File("*.*").c_str()), 0);  // "." and ".." do not count
}

TEST(FileQueries, ChangeTime) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("f"), "x");
    // Both the access time and the modification time are set to 1000000000, so the value read back
    // can be compared exactly.
    utimbuf times{1000000000, 1000000000};
    ::utime(dir.File("f").c_str(), &times);
    std::time_t when = 0;
    ASSERT_TRUE(GetFileDateTime(dir.File("f"), when));
    EXPECT_EQ(when, 1000000000);
    // A missing file returns false, and the test asserts nothing about when in that case.
    EXPECT_FALSE(GetFileDateTime(dir.File("missing"), when));
}
