#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

using testsupport::ReadFile;

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTempBehind) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.txt");
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "first", 0600), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "second", 0600), 0);
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_FALSE(testsupport::FileExists(path + ".tmp"));
}

TEST(AtomicFile, AFailedReplaceLeavesTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.txt");
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "old", 0600), 0);
    ::mkdir((path + ".tmp").c_str(), 0700);  // the temp name is taken by a directory
    EXPECT_NE(platform::ReplaceFileAtomically(path, "new", 0600), 0);
    EXPECT_EQ(ReadFile(path), "old");
}

TEST(AtomicFile, MakesDirectoryChains) {
    testsupport::TempDir dir;
    EXPECT_EQ(platform::MakeDirectories(dir.File("a/b/c"), 0700), 0);
    EXPECT_EQ(platform::MakeDirectories(dir.File("a/b/c"), 0700), 0);
    testsupport::WriteFile(dir.File("file"), "x");
    EXPECT_NE(platform::MakeDirectories(dir.File("file/sub"), 0700), 0);
}

TEST(AtomicFile, ReadsLargeFilesWhole) {
    testsupport::TempDir dir;
    std::string big(300000, 'x');
    big[123456] = '\0';
    testsupport::WriteFile(dir.File("big"), big);
    std::string read;
    ASSERT_EQ(platform::ReadWholeFile(dir.File("big"), read), 0);
    EXPECT_EQ(read, big);
    EXPECT_NE(platform::ReadWholeFile(dir.File("missing"), read), 0);
}
