// tidewatch and the schedule file as others leave it: devices, FIFOs and
// huge files in its place, a file the user changed while the daemon runs,
// and a schedule reached through a symbolic link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "tidewatch_fixture.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using namespace tidewatchtest;

// 300 << 20 bytes is 300 MiB, well over the 64 MiB limit the refusals name; the file is sparse, so
// it takes no disk space.
constexpr off_t kHugeFileBytes = off_t{300} << 20;
// What a refusal may cost at most: far less than the file it refuses.
constexpr long kRefusalMaxRssKb = 160L << 10;

// Puts `make(temporary name)`'s result in place of `path` in one rename, as
// an editor saves.
void ReplaceWith(const std::string& path, void (*make)(const std::string& at)) {
    // The temporary lies beside path in the same directory, so one rename swaps it in and the path
    // is never missing.
    const std::string next = path + ".next";
    make(next);
    ASSERT_EQ(::rename(next.c_str(), path.c_str()), 0);
}

void MakeHugeSparseFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate extends the empty file with a hole: its size reads as kHugeFileBytes although no
    // data is written.
    EXPECT_EQ(::ftruncate(fd, kHugeFileBytes), 0);
    ::close(fd);
}

// Each input must be refused with code 3 and a reason before being read: reading /dev/zero never
// ends, opening a FIFO without a writer blocks, and the huge file is refused by its size alone.
TEST_F(Tidewatch, RefusesDevicesFifosAndHugeFilesAtOnce) {
    const std::string fifo = m_dir.File("fifo.tdw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = m_dir.File("huge.tdw");
    MakeHugeSparseFile(huge);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--list", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"--list", fifo}, "fifo.tdw: not a regular file"},
        {{"--list", huge}, "huge.tdw: larger than 64 MiB"},
        {{fifo}, "fifo.tdw: not a regular file"},
        {{huge, "/run:1"}, "huge.tdw: larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        rusage usage{};
        // Run hands usage on to WaitExit, whose wait4 fills in the child's resource use.
        const Outcome outcome = Run(c.args, &usage);
        EXPECT_EQ(outcome.code, 3) << c.says << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
        // ru_maxrss is in kilobytes on Linux, so the child's peak memory must stay under 160 MiB,
        // about half of what holding the huge file would take.
        EXPECT_LT(usage.ru_maxrss, kRefusalMaxRssKb) << c.says;
    }
}

TEST_F(Tidewatch, ShowsAnUnknownClassNameWithItsControlBytesEscaped) {
    // A class record (new-class tag, schema 1, name length) whose name would
    // clear the terminal.
    const std::string path = m_dir.File("hostile.tdw");
    testsupport::WriteFile(path, std::string("\xff\xff\x01\x00\x05\x00", 6) + "C\x1b[2J");
    const Outcome outcome = Run({"--list", path});
    EXPECT_EQ(outcome.code, 3) << outcome.output;
    // The escape byte must appear as the four characters \x1B, and the next check makes sure no
    // raw escape byte reaches the output.
    EXPECT_NE(outcome.output.find("unknown class \"C\\x1B[2J\""), std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << outcome.output;
}

// After a good first load, the file is swapped three times for something unreadable and SIGHUP
// asks for a reload; each reload must fail with a line of its own while the ticking task from the
// first load keeps running.
TEST_F(Tidewatch, AReloadOfAFileThatCannotBeReadKeepsTheRunningSchedule) {
    const std::string ticks = AddTickingTask();
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    ASSERT_TRUE(Eventually([&] { return !ReadFile(ticks).empty(); })) << ReadFile(output);

    struct Case {
        const char* what;
        void (*make)(const std::string& at);
    } cases[] = {
        {"a link to /dev/zero",
         [](const std::string& at) { ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0); }},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a huge file", MakeHugeSparseFile},
    };
    // failures counts the reloads tried so far, so each wait looks for exactly this case's new
    // "Reload failed" line: after the second case there must be two.
    int failures = 0;
    for (const Case& c : cases) {
        ReplaceWith(path, c.make);
        ::kill(daemon, SIGHUP);
        ++failures;
        ASSERT_TRUE(Eventually([&] {
            return CountOf(ReadFile(output), "Reload failed") == failures;
        })) << c.what
            << "\n"
            << ReadFile(output);
        const std::size_t before = ReadFile(ticks).size();
        // Ten more bytes is two more ticks after the failed reload, which shows the old schedule
        // is still running.
        EXPECT_TRUE(Eventually([&] { return ReadFile(ticks).size() >= before + 10; })) << c.what;
        ::unlink(path.c_str());
    }
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

// The user changes the file under the running daemon in two ways: a new schedule renamed over it,
// or the file cut to its first 40 bytes in place.
TEST_F(Tidewatch, NeverWritesOverAScheduleTheUserChanged) {
    struct Case {
        const char* what;
        bool cutShort;  // else a new schedule renamed over it
    } cases[] = {{"renamed over", false}, {"cut short in place", true}};
    for (const Case& c : cases) {
        // Emptying m_schedule keeps each case's saved file down to its own "Mine" task.
        m_schedule.Empty();
        const std::string ticks = m_dir.File("ticks");
        const std::string theirs = m_dir.File("theirs");
        ::unlink(theirs.c_str());
        AddTask("Mine", EverySecond(COleDateTime::GetCurrentTime()),
                {Shell("echo tick >> '" + ticks + "'")});
        const std::string path = m_dir.File("main.tdw");
        Save(path);
        const std::string output = m_dir.File(std::string("daemon ") + c.what);
        const pid_t daemon = StartTidewatch({path}, output);
        ASSERT_TRUE(Says(output, "Running " + path)) << ReadFile(output);

        CScheduler user;
        CTask task;
        task.SetDescription("Theirs");
        // "Theirs" is due shortly after the user's file is written, so the touch file appears only
        // if the daemon loads that file.
        const COnce soon = OnceAt(COleDateTime::GetCurrentTime() + 1);
        task.SetTrigger(&soon);
        task.AddAction(Shell("touch '" + theirs + "'"));
        user.AddTask(task);
        ASSERT_EQ(user.SaveAs(path + ".next"), 1);
        std::string users;
        {
            // As a careful editor does, under the lock that saves take: the
            // change never lands between a save's check and its rename.
            platform::FileLock lock(path + ".lock");
            ASSERT_TRUE(lock.Held());
            if (c.cutShort)
                testsupport::WriteFile(path, ReadFile(path).substr(0, 40));
            else
                ASSERT_EQ(::rename((path + ".next").c_str(), path.c_str()), 0);
            // The user's bytes are read while the lock is still held, before any save by the
            // daemon can be attempted, and serve as the reference for both later checks.
            users = ReadFile(path);
        }
        // The runs go on and want saving; the save is refused and reported.
        EXPECT_TRUE(Says(output, "Not saving schedule " + path)) << c.what << "\n"
                                                                 << ReadFile(output);
        EXPECT_EQ(ReadFile(path), users) << c.what;

        // Only the complete replacement gets a SIGHUP; once reloaded, the daemon runs "Theirs",
        // which creates the touch file.
        if (!c.cutShort) {
            ::kill(daemon, SIGHUP);
            EXPECT_TRUE(Eventually([&] { return FileExists(theirs); })) << c.what << "\n"
                                                                        << ReadFile(output);
        }
        ::kill(daemon, SIGTERM);
        EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
        // After the daemon has exited, the cut file is still exactly the user's, and the replaced
        // one reopens holding only "Theirs", so "Mine" was never written back.
        if (c.cutShort) {
            EXPECT_EQ(ReadFile(path), users) << c.what;
        } else {
            CScheduler reread;
            ASSERT_EQ(reread.Open(path), 1) << reread.GetLastErrorText();
            ASSERT_EQ(reread.GetTaskCount(), 1);
            EXPECT_EQ(reread.GetTasks().begin()->second->GetDescription(), "Theirs");
        }
    }
}

TEST_F(Tidewatch, ASaveThroughASymbolicLinkKeepsTheLink) {
    const std::string ticks = AddTickingTask();
    const std::string target = m_dir.File("real.tdw");
    Save(target);
    const std::string link = m_dir.File("main.tdw");
    // The link's target "real.tdw" is relative and resolves inside the link's own directory, so
    // the daemon works on real.tdw through main.tdw.
    ASSERT_EQ(::symlink("real.tdw", link.c_str()), 0);
    const std::string before = ReadFile(target);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({link}, output);
    // A run is saved: the target changes.
    EXPECT_TRUE(Eventually([&] { return ReadFile(target) != before; })) << ReadFile(output);
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // lstat does not follow links, so S_ISLNK shows that main.tdw is still a link after the
    // daemon's saves.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    CScheduler reread;
    EXPECT_EQ(reread.Open(link), 1) << reread.GetLastErrorText();
}

}  // namespace
