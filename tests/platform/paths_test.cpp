/*
 * Tests how the platform layer finds the user's configuration directory, the running program's
 * directory and executables. It also covers converting paths written with backslashes.
 * SearchProgram and SearchProgramFrom drop a ".exe" suffix in either letter case.
 * SearchProgramFrom takes backslashes as separators, looks in a start directory before PATH, and
 * does not search PATH for names containing a separator. Environment changes are made through
 * ScopedEnv, so each test's changes end with it.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

// A set XDG_CONFIG_HOME is used as the base, with "orvandel" appended.
TEST(Paths, ConfigDirectoryFollowsXdg) {
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", "/some/where");
    EXPECT_EQ(platform::UserConfigDirectory(), "/some/where/orvandel");
}

// An empty XDG_CONFIG_HOME counts as unset, so the result falls back to HOME +
// "/.config/orvandel".
TEST(Paths, ConfigDirectoryDefaultsUnderHome) {
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", "");
    testsupport::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::UserConfigDirectory(), "/home/someone/.config/orvandel");
}

TEST(Paths, ProgramDirectoryHoldsTheRunningProgram) {
    EXPECT_TRUE(platform::IsRegularFile(platform::ProgramDirectory() + "/platform_tests"));
}

// The PATH entry that does not exist is skipped. "mytool.EXE" and a full path ending ".exe" both
// resolve to the file without the suffix. An unknown name and a directory both give an empty
// string.
TEST(Paths, SearchProgramTriesPathThenWithoutExe) {
    testsupport::TempDir dir;
    const std::string tool = dir.File("mytool");
    testsupport::WriteFile(tool, "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    testsupport::ScopedEnv path("PATH", "/nonexistent:" + dir.Path());
    EXPECT_EQ(platform::SearchProgram("mytool"), tool);
    EXPECT_EQ(platform::SearchProgram("mytool.EXE"), tool);
    EXPECT_EQ(platform::SearchProgram(tool + ".exe"), tool);
    EXPECT_EQ(platform::SearchProgram("no-such-tool"), "");
    EXPECT_EQ(platform::SearchProgram(dir.Path()), "");  // a directory is not a program
}

TEST(Paths, BackslashesBecomeSlashes) {
    EXPECT_EQ(platform::WithForwardSlashes("C:\\dir\\file.txt"), "C:/dir/file.txt");
}

// "tool.exe" and "bin\helper" are found under the start directory. A bare "helper" falls through
// to PATH. "bin/missing" has a separator, so PATH is not searched for it. With no start directory,
// "tool" is looked up only in PATH, which holds just bin, so the result is empty.
TEST(Paths, SearchProgramFromLooksInTheStartDirectoryFirst) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.File("bin"));
    testsupport::WriteFile(dir.File("tool"), "");
    testsupport::WriteFile(dir.File("bin/helper"), "");
    testsupport::ScopedEnv path("PATH", dir.File("bin"));
    EXPECT_EQ(platform::SearchProgramFrom("tool.exe", dir.Path()), dir.Path() + "/tool");
    EXPECT_EQ(platform::SearchProgramFrom("bin\\helper", dir.Path()), dir.Path() + "/bin/helper");
    EXPECT_EQ(platform::SearchProgramFrom("helper", dir.Path()),
              dir.File("bin") + "/helper");  // then PATH
    EXPECT_EQ(platform::SearchProgramFrom("bin/missing", dir.Path()),
              "");  // a relative path: only there
    EXPECT_EQ(platform::SearchProgramFrom("tool", ""), "");
}
