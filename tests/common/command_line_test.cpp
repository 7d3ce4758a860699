/*
 * Checks how TCommandLine splits a command text into program and parameters. A path with blanks is
 * cut where a file exists on disk, and quotes around the program are dropped. A program that is
 * not found takes the whole text. The parameterized cases fix the token boundaries that
 * SplitParameters appends.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

// Starts from an empty vector, so the result holds only the tokens.
std::vector<std::string> Tokens(const TCommandLine& commandLine) {
    std::vector<std::string> tokens;
    commandLine.SplitParameters(tokens);
    return tokens;
}

}  // namespace

TEST(CommandLine, AProgramPathWithABlankIsFoundOnDisk) {
    testsupport::TempDir dir;
    const std::string program = dir.File("my tool.exe");
    testsupport::WriteFile(program, "#!/bin/sh\n");
    const TCommandLine commandLine((program + " -a \"two words\" /d").c_str());
    EXPECT_EQ(commandLine.GetProgram(), program);
    EXPECT_EQ(commandLine.GetParameters(), "-a \"two words\" /d");
    // Quoted tokens keep their quote characters.
    EXPECT_EQ(Tokens(commandLine), (std::vector<std::string>{"-a", "\"two words\"", "/d"}));
    // The directory part keeps its trailing separator, as in the Windows-style case below.
    EXPECT_EQ(commandLine.GetDir(), dir.Path() + "/");
    EXPECT_EQ(commandLine.GetFileName(), "my tool");
    EXPECT_EQ(commandLine.GetExt(), ".exe");
}

TEST(CommandLine, ANameWithoutItsExeIsFoundToo) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("run me"), "");
    // The disk holds run me without .exe, yet the program keeps the typed .exe, and the blanks
    // around the text are trimmed from the parameters.
    const TCommandLine commandLine(("  " + dir.File("run me.exe") + " x  ").c_str());
    EXPECT_EQ(commandLine.GetProgram(), dir.File("run me.exe"));
    EXPECT_EQ(commandLine.GetParameters(), "x");
}

TEST(CommandLine, AQuotedProgramLosesItsQuotes) {
    const TCommandLine commandLine("\"C:\\Program Files\\App\\app.exe\" /s file.txt");
    EXPECT_EQ(commandLine.GetProgram(), "C:\\Program Files\\App\\app.exe");
    EXPECT_EQ(commandLine.GetParameters(), "/s file.txt");
    EXPECT_EQ(commandLine.GetDrive(), "C:");
    EXPECT_EQ(commandLine.GetDir(), "\\Program Files\\App\\");
    EXPECT_EQ(commandLine.GetFileName(), "app");
    EXPECT_EQ(commandLine.GetExt(), ".exe");
    EXPECT_EQ(commandLine.GetCommandLine(), "\"C:\\Program Files\\App\\app.exe\" /s file.txt");
}

TEST(CommandLine, AnUnknownProgramTakesTheWholeText) {
    const TCommandLine commandLine("no-such-program-here with args");
    EXPECT_EQ(commandLine.GetProgram(), "no-such-program-here with args");
    EXPECT_EQ(commandLine.GetParameters(), "");
}

TEST(CommandLine, AKnownProgramOnPathEndsAtItsBlank) {
    const TCommandLine commandLine("sh.exe -c true");
    EXPECT_EQ(commandLine.GetProgram(), "sh.exe");
    EXPECT_EQ(commandLine.GetParameters(), "-c true");
}

TEST(CommandLine, OddInputs) {
    EXPECT_EQ(TCommandLine("").GetProgram(), "");
    EXPECT_EQ(TCommandLine(nullptr).GetProgram(), "");
    // An unclosed quote is dropped and the rest is the program; an empty quoted program leaves the
    // text after it as parameters.
    EXPECT_EQ(TCommandLine("\"unclosed quote").GetProgram(), "unclosed quote");
    EXPECT_EQ(TCommandLine("\"\" rest").GetParameters(), "rest");
    const TCommandLine noExt("/usr/bin/.hidden");
    // A name that starts with a dot counts wholly as the extension.
    EXPECT_EQ(noExt.GetFileName(), "");
    EXPECT_EQ(noExt.GetExt(), ".hidden");
}

struct SplitCase {
    const char* parameters;
    std::vector<std::string> tokens;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, Tokens) {
    // An unknown program followed by a quoted one keeps the split simple.
    const TCommandLine commandLine((std::string("\"prog\" ") + GetParam().parameters).c_str());
    EXPECT_EQ(Tokens(commandLine), GetParam().tokens);
}

// The cases show the split. Whitespace ends a token that starts with - or /, and a slash inside a
// plain word starts a new token. A quoted part ends its token with the quotes kept, and an
// unclosed quote runs to the end. A plain word runs on across blanks and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"-a\t-b", {"-a", "-b"}},
                      SplitCase{"plain words/x next", {"plain words", "/x", "next"}},
                      SplitCase{"\"a b\"c -d", {"\"a b\"", "c -d"}},
                      SplitCase{"\"open quote", {"\"open quote"}}, SplitCase{"/a/b", {"/a/b"}},
                      SplitCase{"x/y", {"x", "/y"}}));

TEST(CommandLine, LongTokensAreWhole) {
    const std::string longWord(100000, 'w');
    const TCommandLine commandLine(("\"prog\" " + longWord + " /end").c_str());
    std::vector<std::string> tokens{"kept"};
    commandLine.SplitParameters(tokens);
    ASSERT_EQ(tokens.size(), 3u);  // appended, not replaced
    // The plain word runs up to the slash, so it keeps the blank before /end.
    EXPECT_EQ(tokens[1], longWord + " ");
    EXPECT_EQ(tokens[2], "/end");
}
