/*
 * Checks drive letters mapped onto directories. It covers the type text and file system of a
 * mapping, and file system names found without the mount table. No Root is expected for a letter
 * that is unmapped, mapped to a missing directory, or not a letter. It also covers the rounding of
 * PercentUsed.
 */
#include "common/drive_info.h"

#include <gtest/gtest.h>

#include "common/drive_map.h"
#include "common/file_system_type.h"
#include "support/isolated_settings.h"

TEST(DriveInfo, ReadsTheFileSystemOfAMappedLetter) {
    testsupport::IsolatedSettings settings;
    const auto info = GetDriveInfo('C');
    ASSERT_TRUE(info);
    EXPECT_GT(info->size, 0u);
    EXPECT_LE(info->free, info->size);
    EXPECT_FALSE(info->fileSystem.empty());
    EXPECT_GE(info->PercentUsed(), 0);
    EXPECT_LE(info->PercentUsed(), 100);

    // /dev/shm is tmpfs, which is reported as a RAM Disk.
    ASSERT_TRUE(MapDriveLetter('R', "/dev/shm"));
    EXPECT_EQ(GetDriveTypeText('R'), "RAM Disk");
    EXPECT_EQ(GetDriveInfo('R')->fileSystem, "tmpfs");
}

// The names the kernel's magic numbers give are the mount table's names.
TEST(DriveInfo, TheFileSystemIsNamedWithoutTheMountTableToo) {
    for (const char* path : {"/dev/shm", "/proc", "/proc/self"}) {
        SCOPED_TRACE(path);
        const auto info = GetDirectoryDriveInfo(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(FileSystemTypeOf(path), info->fileSystem);
    }
    EXPECT_EQ(FileSystemTypeOf("/no/such/directory"), "");
}

TEST(DriveInfo, UnmappedOrMissingIsNoRoot) {
    testsupport::IsolatedSettings settings;
    EXPECT_EQ(GetDriveTypeText('Y'), "No Root");
    EXPECT_FALSE(GetDriveInfo('Y'));
    ASSERT_TRUE(MapDriveLetter('Y', settings.Dir().File("not-there")));
    EXPECT_EQ(GetDriveTypeText('Y'), "No Root");
    EXPECT_EQ(GetDriveTypeText('1'), "No Root");
}

TEST(DriveInfo, PercentUsedRoundsAndNeverDividesByZero) {
    struct Case {
        std::uint64_t size, free;
        int percent;
    } cases[] = {{0, 0, 0},      {100, 100, 0},  {100, 0, 100}, {1000, 994, 1},
                 {1000, 995, 1}, {1000, 996, 0}, {3, 1, 67},    {100, 200, 0}};
    for (const auto& c : cases) {
        DriveInfo info;
        info.size = c.size;
        info.free = c.free;
        EXPECT_EQ(info.PercentUsed(), c.percent) << c.size << " " << c.free;
    }
}
