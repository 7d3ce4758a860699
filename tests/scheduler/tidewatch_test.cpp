// The tidewatch program on real schedule files: listing, running one task,
// the daemon firing tasks on the real clock, reloading on SIGHUP, stopping on
// SIGTERM, and files that cannot be read.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tidewatch_fixture.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using namespace tidewatchtest;

TEST_F(Tidewatch, ListsTheTasksWithTheirNextRunTimes) {
    const COleDateTime next(2030, 1, 2, 10, 30, 0);
    AddTask("Backup", OnceAt(next), {Shell("true")});
    AddTask("Poll", EverySecond(next), {});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome listed = Run({"--list", path});
    EXPECT_EQ(listed.code, 0) << listed.output;
    // The expected time comes from the same trigger's own formatting, so the check holds whatever
    // format that uses.
    const std::string when = OnceAt(next).GetNextRunTimeAsString();
    EXPECT_NE(listed.output.find("Once"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("Interval"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(when), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(" Backup\n"), std::string::npos) << listed.output;
    // The exact run of spaces follows the list's column layout, so a change in column widths fails
    // this check.
    EXPECT_NE(listed.output.find("2     yes"), std::string::npos) << listed.output;
}

// One case of running a task by ID. `name` becomes the test's name suffix, so it may only hold
// characters gtest allows there. `command` is the second action, `suspend` is Shell's second
// argument and `exitCode` is the expected exit status.
struct RunCase {
    const char* name;
    std::string command;
    bool suspend;
    int exitCode;
};

class TidewatchRun : public Tidewatch, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TidewatchRun, RunsOneTaskAndExitsWithItsResult) {
    const RunCase& c = GetParam();
    const std::string marker = m_dir.File("ran");
    // The first action leaves a marker, so each case also shows that the action before the one
    // under test ran.
    const int id = AddTask("One task", OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0)),
                           {Shell("touch '" + marker + "'"), Shell(c.command, c.suspend)});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(outcome.code, c.exitCode) << outcome.output;
    EXPECT_TRUE(FileExists(marker));
}

// "exit 3" gives 3 when suspend is true but 0 when it is false, so false makes the run not wait
// for the command's status. An empty command gives 99.
INSTANTIATE_TEST_SUITE_P(Results, TidewatchRun,
                         ::testing::Values(RunCase{"success", "true", true, 0},
                                           RunCase{"exit_code", "exit 3", true, 3},
                                           RunCase{"started_without_waiting", "exit 3", false, 0},
                                           RunCase{"program_missing", "", true, 99}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Tidewatch, RefusesWhatItCannotRead) {
    const std::string corrupt = m_dir.File("corrupt.tdw");
    testsupport::WriteFile(corrupt, "not a schedule");
    // good.tdw holds only this task, so ID 9 is not in it.
    AddTask("Only", OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0)), {});
    const std::string good = m_dir.File("good.tdw");
    Save(good);

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // The exit codes are 2 for bad arguments, 3 for a schedule file that is missing or unreadable,
    // and 4 for an ID that is not in a readable schedule.
    const std::vector<Case> cases = {
        {{m_dir.File("missing.tdw")}, 3, "Error opening schedule"},
        {{corrupt}, 3, "Error reading schedule"},
        {{"--list", corrupt}, 3, "Error reading schedule"},
        {{good, "/run:9"}, 4, "No task with the ID 9"},
        {{good, "/run:x"}, 2, "invalid task id"},
        {{}, 2, "no schedule file given"},
        {{"--bogus", good}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.code, c.code) << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
}

TEST_F(Tidewatch, RunsTheScheduleReloadsOnHangupAndStopsOnTerm) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const std::string ticks = m_dir.File("ticks");
    const std::string once = m_dir.File("once");
    AddTask("Tick", EverySecond(now), {Shell("echo tick >> '" + ticks + "'")});
    AddTask("Once", OnceAt(now + 1), {Shell("touch '" + once + "'")});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    // Each tick appends "tick\n", which is 5 bytes. Two lines make only 10 bytes, so reaching 12
    // takes at least three ticks.
    ASSERT_TRUE(Eventually([&] { return FileExists(once) && ReadFile(ticks).size() >= 12; }))
        << ReadFile(output);

    // A file that became unreadable keeps the running schedule.
    testsupport::WriteFile(path, "garbage");
    ::kill(daemon, SIGHUP);
    ASSERT_TRUE(
        Eventually([&] { return ReadFile(output).find("Reload failed") != std::string::npos; }));
    const std::size_t before = ReadFile(ticks).size();
    // Ten more bytes are two more ticks after the failed reload, which shows the old schedule kept
    // running.
    EXPECT_TRUE(Eventually([&] { return ReadFile(ticks).size() >= before + 10; }));

    // A new schedule replaces it.
    CScheduler next;
    CTask task;
    task.SetDescription("Replacement");
    const COnce trigger = OnceAt(COleDateTime::GetCurrentTime() + 1);
    task.SetTrigger(&trigger);
    task.AddAction(Shell("touch '" + m_dir.File("replaced") + "'"));
    next.AddTask(task);
    // SaveAs returns 1 on success. Overwriting the file the daemon loaded and then sending SIGHUP
    // makes it run this schedule.
    ASSERT_EQ(next.SaveAs(path), 1);
    ::kill(daemon, SIGHUP);
    EXPECT_TRUE(Eventually([&] { return FileExists(m_dir.File("replaced")); })) << ReadFile(output);

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Stopped"), std::string::npos);
}

TEST_F(Tidewatch, AbortsRunningTasksAfterTheGracePeriod) {
    const std::string pidFile = m_dir.File("sleeper");
    AddTask("Sleeper", OnceAt(COleDateTime::GetCurrentTime()),
            {Shell("sleep 300 & echo $! > '" + pidFile + "'; wait")});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    // A grace of 1 keeps the wait short before the task that is still running gets aborted.
    const pid_t daemon = StartTidewatch({"--grace=1", path}, output);
    ASSERT_TRUE(Eventually([&] { return FileExists(pidFile) && !ReadFile(pidFile).empty(); }))
        << ReadFile(output);
    const pid_t sleeper = std::stoi(ReadFile(pidFile));

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Aborting the tasks still running"), std::string::npos);
    EXPECT_TRUE(Eventually([&] {
        // The sleeper counts as ended when it no longer exists, or when the state field after the
        // parenthesised name in /proc stat is Z: a zombie its shell has not yet reaped.
        return ::kill(sleeper, 0) != 0 ||
               ReadFile("/proc/" + std::to_string(sleeper) + "/stat").find(") Z") !=
                   std::string::npos;
    }));

    // The run's end is in the saved schedule.
    CScheduler reread;
    ASSERT_EQ(reread.Open(path), 1);
    CTask* saved = nullptr;
    ASSERT_TRUE(reread.GetTask(1, saved));
    // Task 1 is the sleeper. A last run time other than never shows that the aborted run was saved
    // before the daemon exited.
    EXPECT_NE(saved->GetLastRuntime(), NeverDateTime());
}

TEST_F(Tidewatch, AKillDuringSavesNeverLeavesABrokenFile) {
    // Many tasks firing every second make the daemon save every second.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // 300 tasks due every second make each pass rewrite the file, so a kill is likely to land in
    // the middle of a save.
    for (int i = 0; i < 300; ++i) AddTask("Task " + std::to_string(i), EverySecond(now), {});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    for (int round = 0; round < 15; ++round) {
        const pid_t daemon = StartTidewatch({path}, m_dir.File("daemon.txt"));
        // The delay runs from 900 to 1482 ms (900 + 97 × 0..6), so the kills fall at different
        // points of the save cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(900 + 97 * (round % 7)));
        ::kill(daemon, SIGKILL);
        // The killed daemon is reaped before the file is read, so no round overlaps the next one.
        WaitExit(daemon);
        CScheduler reread;
        // Open returns 1 for a readable file. Every round must find the whole file with all 300
        // tasks, never a partly written one.
        ASSERT_EQ(reread.Open(path), 1) << "round " << round << ": " << reread.GetLastErrorText();
        EXPECT_EQ(reread.GetTaskCount(), 300);
    }
}

}  // namespace
