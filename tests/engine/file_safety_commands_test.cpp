// What file commands do with files that are not what they seem: links,
// FIFOs, devices, huge lines, missing files, and a copy killed half way.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "file_commands_fixture.h"
#include "platform/stop_request.h"
#include "support/child_process.h"

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Uses lstat, so a symlink reports its own mode rather than its target's. The result is 0 when the
// path is missing.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// A pid that no process has now: a child that has already ended.
pid_t EndedPid() {
    // Forks a child that exits at once and reaps it, so its pid has no process behind it
    // afterwards.
    const pid_t pid = testsupport::ForkChild([] { return 0; });
    testsupport::WaitChild(pid);
    return pid;
}

// True when the process holds a file open whose name starts with `prefix`
// (an unnamed file shows as "<directory>/#<inode> (deleted)").
bool HoldsFileStartingWith(pid_t pid, const std::string& prefix) {
    // Reads each /proc/<pid>/fd link and compares only the start of its target. If the directory
    // cannot be read, for instance because the process is gone, the iterator is empty and the
    // answer is false.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

}  // namespace

// WriteToIniFile through a symlink keeps the link a link. The new contents land in the target,
// whose 0640 permission bits survive the rewrite.
TEST_F(FileCommands, WritesByRenameGoThroughLinksAndKeepModes) {
    WriteFile(File("real.ini"), "[a]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(File("real.ini").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.ini", File("link.ini").c_str()), 0);
    EXPECT_EQ(Run("WriteToIniFile(" + Quoted("link.ini") + ",\"[a]x\",\"2\")"), 1);
    EXPECT_TRUE(S_ISLNK(ModeOf(File("link.ini"))));
    EXPECT_EQ(ReadFile(File("real.ini")), "[a]\r\nx=2\r\n");
    EXPECT_EQ(ModeOf(File("real.ini")) & 07777, 0640u);

    WriteFile(File("real-list.txt"), "old\r\n");
    ASSERT_EQ(::chmod(File("real-list.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real-list.txt", File("list.txt").c_str()), 0);
    // SaveList writes the engine's internal list. The list is cleared before and after so no other
    // test sees the entry added here.
    COVEngine::ClearInternalList();
    COVEngine::AddList("new", 0);
    EXPECT_EQ(Run("SaveList(" + Quoted("list.txt") + ")"), 1);
    EXPECT_TRUE(S_ISLNK(ModeOf(File("list.txt"))));
    EXPECT_EQ(ReadFile(File("real-list.txt")), "new\r\n");
    EXPECT_EQ(ModeOf(File("real-list.txt")) & 07777, 0600u);
    COVEngine::ClearInternalList();
}

// Each of the three commands returns 0 on the FIFO, both directly and through a link. Afterwards
// the FIFO must still be a FIFO, not replaced by a regular file.
TEST_F(FileCommands, WritesRefuseAFifoWithAReason) {
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", File("fifo-link").c_str()), 0);
    for (const char* name : {"fifo", "fifo-link"}) {
        for (const std::string& line :
             {"WriteToIniFile(" + Quoted(name) + ",\"[a]x\",\"1\")",
              "SaveList(" + Quoted(name) + ")",
              "CopyFile(" + Quoted("fifo") + "," + Quoted("copy-of-fifo") + ")"}) {
            EXPECT_EQ(Run(line), 0) << line;
            EXPECT_TRUE(S_ISFIFO(ModeOf(File("fifo")))) << line;
        }
    }
    EXPECT_FALSE(FileExists(File("copy-of-fifo")));
    // Each command logs its own wording. SaveList's line is matched only by "<path>: not a regular
    // file".
    const std::string logs = ErrorLogs();
    EXPECT_NE(logs.find("WriteToIniFile " + File("fifo-link") +
                        ": the file could not be written (not a regular file)"),
              std::string::npos)
        << logs;
    EXPECT_NE(logs.find(File("fifo") + ": not a regular file"), std::string::npos) << logs;
    EXPECT_NE(logs.find("CopyFile " + File("fifo") + " to " + File("copy-of-fifo") +
                        ": not a regular file"),
              std::string::npos)
        << logs;
}

// Each reader answers at once with a reason: nothing blocks on a FIFO
// without a writer, nothing reads /dev/zero without end.
TEST_F(FileCommands, ReadersRefuseDevicesAndFifos) {
    // Runs the same four readers on /dev/zero and on a FIFO with no writer. `logged` is empty for
    // LoadList because its error line begins with the path.
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    struct Case {
        std::string line;
        int result;
        std::string logged;  // the start of the error line, before the path
    };
    for (const std::string& path : {std::string("/dev/zero"), File("fifo")}) {
        const std::string quoted = "\"" + path + "\"";
        const std::vector<Case> cases = {
            {"GetFromIniFile(" + quoted + ",\"[a]x\",%V)", 1, "GetFromIniFile "},
            {"LoadList(" + quoted + ")", 0, ""},
            {"OpenFile(0," + quoted + ")", 0, "OpenFile "},
            {"PutVarFromFile(%V," + quoted + ")", 0, "PutVarFromFile "},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Run(c.line), c.result) << c.line;
            EXPECT_EQ(Var("%V"), "") << c.line;
            EXPECT_NE(ErrorLogs().find(c.logged + path + ": not a regular file"), std::string::npos)
                << c.line;
        }
    }
    // Reading must not have replaced or removed the FIFO.
    EXPECT_TRUE(S_ISFIFO(ModeOf(File("fifo"))));
}

TEST_F(FileCommands, ReadLineBoundsEachLine) {
    // A line longer than 1 MiB is cut at the bound. For example, 1048586 bytes of 'y' come back as
    // one read of 1048576 and one of 10, followed by "end".
    constexpr size_t kLineBound = size_t{1} << 20;
    WriteFile(File("long.txt"), std::string(kLineBound + 10, 'y') + "\r\nend");
    ASSERT_EQ(Run("OpenFile(0," + Quoted("long.txt") + ")"), 1);
    const std::vector<std::string> pieces = {std::string(kLineBound, 'y'), std::string(10, 'y'),
                                             "end"};
    for (const std::string& piece : pieces) {
        ASSERT_EQ(Run("ReadLine(0,%LINE)"), 1);
        EXPECT_EQ(Var("%LINE"), piece);
    }
    EXPECT_EQ(Run("ReadLine(0,%LINE)"), 0);
}

// A stop request ends a read between two chunks of the file.
TEST_F(FileCommands, AStopRequestEndsAReadLine) {
    WriteFile(File("lines.txt"), "one\ntwo\n");
    ASSERT_EQ(Run("OpenFile(0," + Quoted("lines.txt") + ")"), 1);
    // The stop request is cleared right after the one ReadLine, before any check, so it cannot
    // leak into later commands or tests.
    platform::RequestStop();
    const int result = Run("ReadLine(0,%LINE)");
    platform::ClearStopRequest();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Var("%LINE"), "");
    EXPECT_NE(ErrorLogs().find("ReadLine 0: stopped by a stop request"), std::string::npos)
        << ErrorLogs();
}

// Every FALSE of a file command comes with its reason in the error log.
TEST_F(FileCommands, FailuresAreLoggedWithTheirReason) {
    // Each case pairs a failing line with text its error line must contain. The log grows across
    // cases, so each search runs over everything logged so far.
    WriteFile(File("there.txt"), "x");
    struct Case {
        std::string line;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"CopyFile(" + Quoted("missing") + "," + Quoted("c") + ")",
         "CopyFile " + File("missing") + " to " + File("c") + ": No such file or directory"},
        {"CopyFile(" + Quoted("there.txt") + "," + Quoted("there.txt") + ")",
         "CopyFile " + File("there.txt") + " to " + File("there.txt") + ": File exists"},
        {"MoveFile(" + Quoted("missing") + "," + Quoted("m") + ")",
         "MoveFile " + File("missing") + " to " + File("m") + ": No such file or directory"},
        {"DeleteFile(" + Quoted("missing") + ")",
         "DeleteFile " + File("missing") + ": No such file or directory"},
        {"PutVarFromFile(%V," + Quoted("missing") + ")",
         "PutVarFromFile " + File("missing") + ": No such file"},
        {"WriteToFile(" + Quoted("no/dir/w") + ",\"a\")",
         "WriteToFile " + File("no/dir/w") + ": No such file"},
        {"WriteLineToFile(" + Quoted("no/dir/w") + ",\"a\")",
         "WriteLineToFile " + File("no/dir/w") + ": No such file"},
        {"WriteToIniFile(" + Quoted("x.ini") + ",\"no brackets\",\"v\")",
         "WriteToIniFile " + File("x.ini") +
             ": the key \"no brackets\" is not of the form [section]key"},
        {"LoadList(" + Quoted("no/dir/list") + ")", File("no/dir/list") + ": No such file"},
        {"GetFileSize(" + Quoted("missing") + ",%S)",
         "GetFileSize " + File("missing") + ": No such file"},
        {"GetFileDateTime(%T," + Quoted("missing") + ",\"%Y\")",
         "GetFileDateTime " + File("missing") + ": No such file"},
        {"SetFileAttribute(" + Quoted("there.txt") + ",Shiny,On)",
         "SetFileAttribute: unknown attribute \"Shiny\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_NE(ErrorLogs().find(c.logged), std::string::npos) << c.line << "\n" << ErrorLogs();
    }
}

// A temporary is named "<target>.copy-<pid>". The copy removes only the temporaries of its own
// target whose pid has no live process. It keeps the source's 0600 permission bits on the result.
TEST_F(FileCommands, CopyKeepsTheModeAndClearsOurOldTemporaries) {
    WriteFile(File("src.bin"), "payload");
    ASSERT_EQ(::chmod(File("src.bin").c_str(), 0600), 0);
    const std::string stale = File("dst.bin.copy-" + std::to_string(EndedPid()));
    const std::string live = File("dst.bin.copy-" + std::to_string(::getpid()));
    const std::string other = File("other.bin.copy-" + std::to_string(EndedPid()));
    for (const std::string& path : {stale, live, other}) WriteFile(path, "partial");
    EXPECT_EQ(Run("CopyFile(" + Quoted("src.bin") + "," + Quoted("dst.bin") + ")"), 1);
    EXPECT_EQ(ReadFile(File("dst.bin")), "payload");
    EXPECT_EQ(ModeOf(File("dst.bin")) & 07777, 0600u);
    EXPECT_FALSE(FileExists(stale));
    EXPECT_TRUE(FileExists(live));   // its process still runs
    EXPECT_TRUE(FileExists(other));  // another target's
}

// A copy killed at any moment leaves the target whole or absent, and no
// temporary beside it.
TEST_F(FileCommands, CopyKilledHalfWayLeavesNothingBehind) {
    // A 256 MiB file made sparse with ftruncate is quick to create but slow enough to copy that
    // the child can be caught mid-way.
    constexpr off_t kSourceBytes = off_t{256} << 20;
    constexpr auto kStartLimit = std::chrono::seconds(60);
    {
        const int fd = ::open(File("big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kSourceBytes), 0);
        ::close(fd);
    }
    const std::string line = "CopyFile(" + Quoted("big.bin") + "," + Quoted("copy.bin") + ")";
    // The child exits 0 only when CopyFile returned 1.
    const pid_t child = testsupport::ForkChild([&] { return Run(line) == 1 ? 0 : 1; });
    ASSERT_GT(child, 0);
    // Killed as soon as it writes: by an open file in the directory other than the source.
    // Ends early when the copy was done before it could be seen.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    int status = 0;
    bool ended = false;
    // Polls every millisecond for up to 60 seconds. It stops once the child holds either copy.bin
    // or an unnamed file in the directory, which shows as "<dir>/#...". It also stops when waitpid
    // reaps the child, and `ended` records that case.
    while (!HoldsFileStartingWith(child, File("copy.bin")) &&
           !HoldsFileStartingWith(child, File("#")) &&
           std::chrono::steady_clock::now() < deadline &&
           !(ended = ::waitpid(child, &status, WNOHANG) == child))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A child already reaped by the loop must not be killed or waited for again.
    if (!ended) {
        ::kill(child, SIGKILL);
        testsupport::WaitChild(child);
    }

    // After the kill, no temporary may remain, and a copy.bin that exists must have the full
    // source size.
    for (const auto& entry : std::filesystem::directory_iterator(m_settings.Dir().Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".copy-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        if (name == "copy.bin") {
            EXPECT_EQ(std::filesystem::file_size(entry.path()),
                      static_cast<std::uintmax_t>(kSourceBytes));
        }
    }
}
