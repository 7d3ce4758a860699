/*
 * Tests the table that maps drive letters to native directories, and the conversion of
 * Windows-style paths through it. Each test gets its own settings store from IsolatedSettings, so
 * mappings made in one test never reach the other.
 */
#include "common/drive_map.h"

#include <gtest/gtest.h>

#include "support/isolated_settings.h"

TEST(DriveMap, WindowsPathsBecomeNativeOnes) {
    testsupport::IsolatedSettings settings;
    // The mapped directory ends in a slash, yet "D:\reports\q1.txt" must still come out with a
    // single slash after "/srv/data".
    ASSERT_TRUE(MapDriveLetter('d', "/srv/data/"));
    struct Case {
        const char* path;
        std::optional<std::string> native;
    } cases[] = {
        {"C:\\data\\in.txt", "/data/in.txt"},
        {"c:/data/in.txt", "/data/in.txt"},
        {"C:\\", "/"},
        {"C:", "/"},
        {"D:\\reports\\q1.txt", "/srv/data/reports/q1.txt"},
        {"d:report.txt", "/srv/data/report.txt"},
        {"\\tmp\\x", "/tmp/x"},
        {"/tmp/x", "/tmp/x"},
        {"rel\\x.txt", "rel/x.txt"},
        {"E:\\nothing", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"", ""},
    };
    // Each case is checked on its own, and the path is printed on failure. A letter with no
    // mapping (E) and a UNC path give nullopt, and "C:" or "d:report.txt" with no separator still
    // resolve against the drive's directory.
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.path), c.native) << c.path;
}

TEST(DriveMap, MappingsAreKeptInTheSettings) {
    testsupport::IsolatedSettings settings;
    // A fresh store already holds one mapping, C to "/".
    EXPECT_EQ(GetMappedDrives(), (std::vector<std::pair<char, std::string>>{{'C', "/"}}));
    // A letter must be alphabetic, and the directory must be absolute.
    EXPECT_FALSE(MapDriveLetter('1', "/tmp"));
    EXPECT_FALSE(MapDriveLetter('X', "relative/dir"));
    // A lowercase letter is accepted and listed in uppercase; mapping C again replaces its default
    // entry rather than adding a second one.
    ASSERT_TRUE(MapDriveLetter('x', "/mnt/share"));
    ASSERT_TRUE(MapDriveLetter('C', "/home/user"));
    EXPECT_EQ(GetMappedDrives(), (std::vector<std::pair<char, std::string>>{{'C', "/home/user"},
                                                                            {'X', "/mnt/share"}}));
    EXPECT_TRUE(UnmapDriveLetter('X'));
    // Unmapping a letter that has no mapping reports false.
    EXPECT_FALSE(UnmapDriveLetter('X'));
    // Unmapping C with a lowercase letter removes the user mapping, and C falls back to "/".
    EXPECT_TRUE(UnmapDriveLetter('c'));
    EXPECT_EQ(GetDriveDirectory('C'), "/");  // back to the default
}
