/*
 * Tests CProcessMgr: parsing the "cd directory; program arguments" command language, splitting
 * argument text, starting programs and collecting their exit codes, finding running programs by
 * name, path, link or pid, and waiting while a stop request is raised. Started owns any program a
 * test launches without waiting, so that program is killed and reaped even when an assertion
 * returns early. PrivateSleeper gives each run a copy of sleep under a unique name, so name
 * lookups cannot match an unrelated process. Tests that log or read settings first create
 * IsolatedSettings.
 */
#include "common/process_mgr.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "common/argument_vector.h"
#include "common/profile.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/stop_request.h"
#include "support/isolated_settings.h"

namespace {

// One parser case: the command text, the expected ParseCommand result (1 or 0), and the directory,
// program and arguments, which are compared only when the result is 1.
struct ParseCase {
    const char* command;
    int ok;
    const char* directory;
    const char* program;
    const char* arguments;
};

class ProcessCommandLanguage : public ::testing::TestWithParam<ParseCase> {};

// Kills and reaps a started program when the test ends.
struct Started {
    unsigned long pid;
    ~Started() {
        if (pid != CProcessMgr::kFailed && pid != 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            platform::WaitForChild(static_cast<pid_t>(pid));
        }
    }
};

// A copy of `sleep` under a name no other process has.
std::string PrivateSleeper(const testsupport::TempDir& dir, const char* name) {
    const std::string path = dir.File(name);
    std::filesystem::copy_file(platform::SearchProgram("sleep"), path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace

TEST_P(ProcessCommandLanguage, Parses) {
    const ParseCase& c = GetParam();
    CProcessMgr manager;
    // The outputs start as "x" so that an expected empty directory or argument string shows
    // ParseCommand writes it, rather than leaving the previous contents in place.
    std::string directory = "x", program = "x", arguments = "x";
    ASSERT_EQ(manager.ParseCommand(c.command, directory, program, arguments), c.ok) << c.command;
    // After a failed parse the outputs are not checked, so the empty strings in the failing cases
    // carry no meaning.
    if (!c.ok) return;
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(arguments, c.arguments);
}

// These cases show that the cd keyword ignores case, a tab between arguments becomes one space,
// and quotes around the program are removed while quotes in the arguments are kept. A cd without a
// following semicolon, with nothing after its semicolon, or placed after the program is rejected,
// as are empty text, a leading semicolon and an empty quoted program.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessCommandLanguage,
    ::testing::Values(ParseCase{"cd \"C:\\Work Dir\"; notepad.exe notes.txt", 1, "C:\\Work Dir",
                                "notepad.exe", "notes.txt"},
                      ParseCase{"CD /tmp;prog a\tb", 1, "/tmp", "prog", "a b"},
                      ParseCase{"prog", 1, "", "prog", ""},
                      ParseCase{"\"my prog\" \"two words\" x", 1, "", "my prog", "\"two words\" x"},
                      ParseCase{"cd /tmp notepad.exe", 0, "", "", ""},
                      ParseCase{"cd /tmp", 0, "", "", ""}, ParseCase{"prog cd /tmp", 0, "", "", ""},
                      ParseCase{"cd /tmp;", 0, "", "", ""}, ParseCase{"", 0, "", "", ""},
                      ParseCase{"; prog", 0, "", "", ""}, ParseCase{"\"\" arg", 0, "", "", ""}));

// Trace of a\\"b c": the backslash pair before a quote becomes one backslash and the quote opens a
// quoted run, so the result is a\b c. A single backslash before a quote gives a literal quote, a
// backslash elsewhere stays, and an unclosed quote runs to the end.
TEST(ArgumentVector, FollowsTheCommandLineRules) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"  a  b\t", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"\"unclosed arg", {"unclosed arg"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text), c.arguments) << c.text;
}

TEST(ProcessManager, RunsAndWaitsForExitCodes) {
    testsupport::IsolatedSettings settings;
    CProcessMgr manager;
    // With 1 as the last argument Execute waits and returns the program's exit code.
    EXPECT_EQ(manager.Execute("sh -c \"exit 7\"", 1), 7ul);
    // The four-argument form takes program, arguments, directory and the wait flag. The name
    // sh.exe still starts sh, and death by signal 9 reports 128 + 9 = 137.
    EXPECT_EQ(manager.Execute("sh.exe", "-c \"kill -9 $$\"", "", 1), 137ul);

    testsupport::TempDir dir;
    const std::string command = "cd \"" + dir.Path() + "\"; sh -c \"pwd > out.txt\"";
    EXPECT_EQ(manager.Execute(command, 1), 0ul);
    // The expected text uses the canonical form of the temporary directory, because that is the
    // form the comparison needs to match the output of pwd.
    EXPECT_EQ(testsupport::ReadFile(dir.File("out.txt")),
              std::filesystem::canonical(dir.Path()).string() + "\n");
}

TEST(ProcessManager, AProgramThatCannotStartIsReported) {
    testsupport::IsolatedSettings settings;
    const std::string log = settings.Dir().File("errors.log");
    // Sending the error log to a file in the isolated directory lets the test read back what a
    // failed start writes.
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", log));
    CProcessMgr manager;
    // A program that cannot start returns kFailed and logs its name followed by the system error
    // text.
    EXPECT_EQ(manager.Execute("no-such-program-anywhere.exe --flag", 1), CProcessMgr::kFailed);
    EXPECT_EQ(manager.Execute("cd /tmp prog", 1), 0ul);  // a syntax error starts nothing
    const std::string text = testsupport::ReadFile(log);
    EXPECT_NE(text.find("no-such-program-anywhere.exe : No such file or directory"),
              std::string::npos)
        << text;
}

TEST(ProcessManager, FindsRunningProgramsByNameOrPath) {
    testsupport::TempDir dir;
    const std::string sleeper = PrivateSleeper(dir, "vesk-sleeper");
    CProcessMgr manager;
    // A result of 0 means no matching process is running.
    EXPECT_EQ(manager.IsProgramRunning("vesk-sleeper.exe"), 0ul);

    // With a wait flag of 0, Execute returns the pid at once instead of an exit code.
    Started started{manager.Execute(sleeper, "30", "", 0)};
    ASSERT_NE(started.pid, CProcessMgr::kFailed);
    // Matching ignores case and the .exe suffix, and it also ignores a directory, even a
    // Windows-style one, or takes the full path.
    for (const std::string& name : {std::string("vesk-sleeper"), std::string("VESK-SLEEPER.EXE"),
                                    sleeper, std::string("C:\\Tools\\Vesk-Sleeper.exe")})
        EXPECT_EQ(manager.IsProgramRunning(name), started.pid) << name;
    EXPECT_EQ(manager.IsProgramRunning(started.pid), started.pid);

    // A path through a symbolic link is resolved to its target before matching.
    std::filesystem::create_symlink(sleeper, dir.File("link-to-sleeper"));
    EXPECT_EQ(manager.IsProgramRunning(dir.File("link-to-sleeper")), started.pid);
    std::string target;
    EXPECT_TRUE(manager.GetLinkInfo(dir.File("link-to-sleeper"), target));
    EXPECT_EQ(target, std::filesystem::canonical(sleeper).string());
    // GetLinkInfo reports false for a path that is not a link.
    EXPECT_FALSE(manager.GetLinkInfo(sleeper, target));

    ::kill(static_cast<pid_t>(started.pid), SIGTERM);
    // Wait reaps the child and reports death by SIGTERM as 128 + 15 = 143.
    EXPECT_EQ(manager.Wait(started.pid), 128ul + SIGTERM);
    EXPECT_EQ(manager.IsProgramRunning("vesk-sleeper"), 0ul);  // gone, and reaped
    EXPECT_EQ(manager.IsProgramRunning(started.pid), 0ul);
    // The pid is cleared so that Started does not signal a pid that has already been reaped and
    // may be reused.
    started.pid = 0;
}

TEST(ProcessManager, WaitingForNothingFails) {
    CProcessMgr manager;
    // Neither pid 0 nor a pid that is not a child of this process can be waited for.
    EXPECT_EQ(manager.Wait(0), CProcessMgr::kFailed);
    EXPECT_EQ(manager.Wait(0x7FFFFFF0ul), CProcessMgr::kFailed);
}

TEST(ProcessManager, AStopRequestEndsTheWaitForAProgram) {
    testsupport::IsolatedSettings settings;
    CProcessMgr manager;
    const unsigned long pid = manager.Execute("sleep 60", 0);
    ASSERT_NE(pid, CProcessMgr::kFailed);
    Started started{pid};
    platform::RequestStop();
    // While a stop is requested, Wait gives up with kFailed instead of waiting out the 60 seconds,
    // and Started still kills and reaps the sleeper.
    EXPECT_EQ(manager.Wait(pid), CProcessMgr::kFailed);
    // The request is cleared so that the Execute below waits normally.
    platform::ClearStopRequest();
    // A program that has ended is collected whatever was asked.
    EXPECT_EQ(manager.Execute("sh -c \"exit 3\"", 1), 3ul);
}
