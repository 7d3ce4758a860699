// The stored layout chosen for the idle, startup and exit-code triggers, and
// the behaviour they have without the rest of the event machinery.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "common/profile.h"
#include "golden.h"
#include "schedule_fixture.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/event_triggers.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

namespace {

std::unique_ptr<CScheduler> MakeEventSchedule() {
    // The scoped clock pins "now" to the fixture time while the schedule is built, so any stored
    // time is the same on every run. The pin ends when the function returns.
    sched::ScopedClock clock([] { return testsupport::FixtureNow(); });
    auto scheduler = std::make_unique<CScheduler>();
    CTask idle;
    idle.SetDescription("When idle");
    CIdleTrigger idleTrigger;
    idleTrigger.SetIdleSeconds(900);
    idle.SetTrigger(&idleTrigger);
    scheduler->AddTask(idle);

    CTask startup;
    startup.SetDescription("At start");
    CStartupTrigger startupTrigger;
    startup.SetTrigger(&startupTrigger);
    scheduler->AddTask(startup);

    CTask exitCode;
    exitCode.SetDescription("When the check fails");
    CExitCodeTrigger exitTrigger;
    exitTrigger.SetOperator(CExitCodeTrigger::opGreaterThan);
    exitTrigger.SetExitCode(2);
    exitTrigger.SetRequireToggle(0);
    CDosCommand check;
    check.SetCommandLine("check-disk /dev/sda");
    exitTrigger.SetProgram(check);
    exitCode.SetTrigger(&exitTrigger);
    scheduler->AddTask(exitCode);
    return scheduler;
}

TEST(EventTriggerLayout, MatchesTheGoldenFileAndRoundTrips) {
    const auto scheduler = MakeEventSchedule();
    const std::string bytes = WriteArchiveObject(*scheduler);
    // An empty string from CompareWithGolden means the bytes match the stored file.
    EXPECT_EQ(testsupport::CompareWithGolden("event_triggers.tdw", bytes), "");
    std::string error;
    const std::unique_ptr<CObject> read =
        ReadArchiveObject(bytes, CScheduler::classCScheduler, error);
    ASSERT_NE(read, nullptr) << error;
    // Writing the object that was read back must give the same bytes, so nothing is lost in a
    // round trip.
    EXPECT_EQ(WriteArchiveObject(*read), bytes);
    const auto& tasks = static_cast<const CScheduler&>(*read).GetTasks();
    // Task IDs 1 to 3 follow the order in which MakeEventSchedule added the tasks.
    EXPECT_EQ(tasks.at(1)->GetFrequencyAsString(), "Idle Time");
    EXPECT_EQ(tasks.at(2)->GetFrequencyAsString(), "Startup");
    EXPECT_EQ(tasks.at(3)->GetFrequencyAsString(), "Exit Code");
    EXPECT_EQ(tasks.at(3)->GetNextRunTimeAsString(), "Exit code greater than 2");
    const auto& exitTrigger = static_cast<const CExitCodeTrigger&>(*tasks.at(3)->GetTrigger());
    EXPECT_EQ(exitTrigger.GetProgram().GetTypeAsString(), "DOS Command");
    EXPECT_EQ(exitTrigger.GetProgram().GetCommandLine(), "check-disk /dev/sda");
    // MakeEventSchedule sets no check interval, so this one-minute span is the default.
    EXPECT_EQ(exitTrigger.GetCheckInterval(), COleDateTimeSpan(0, 0, 1, 0));

    // The idle and startup records: base class record, its version, then
    // their own version (and the seconds).
    CIdleTrigger idle;
    EXPECT_EQ(testsupport::Hex(WriteArchiveObject(idle)),
              "ffff01000c00" + testsupport::Hex("CIdleTrigger") + "ffff01000c00" +
                  testsupport::Hex("CBaseTrigger") +
                  "01000000"
                  "01000000"
                  "58020000");
}

TEST(EventTriggerLayout, AnExitCodeTriggerNeedsItsProgram) {
    CExitCodeTrigger trigger;
    const std::string bytes = WriteArchiveObject(trigger);
    std::string error;
    ASSERT_NE(ReadArchiveObject(bytes, CBaseTrigger::classCBaseTrigger, error), nullptr) << error;
    // The program object closes the record: FFFF, schema, length, name.
    const std::size_t program = bytes.find("CRunProgram");
    ASSERT_NE(program, std::string::npos);
    // Cutting at program - 6 removes the marker, schema and length that come before the class
    // name. Two zero bytes then take the program object's place, and the read must fail.
    const std::string withNull = bytes.substr(0, program - 6) + std::string(2, '\0');
    EXPECT_EQ(ReadArchiveObject(withNull, CBaseTrigger::classCBaseTrigger, error), nullptr);
    CTask task;
    // A task written where the program belongs must be refused too.
    const std::string withTask = bytes.substr(0, program - 6) + WriteArchiveObject(task);
    EXPECT_EQ(ReadArchiveObject(withTask, CBaseTrigger::classCBaseTrigger, error), nullptr);
}

TEST(IdleTrigger, FiresOncePerIdlePeriod) {
    std::uint32_t lastInput = 1000;
    std::uint32_t now = 1000;
    CIdleTrigger trigger;
    // The source reports the last input tick and the current tick as 32-bit values.
    sched::ScopedIdleSource source([&](std::uint32_t& last, std::uint32_t& current) {
        last = lastInput;
        current = now;
        return true;
    });
    // With no SetIdleSeconds, the trigger needs 600000 ticks of idle: one tick short does not
    // fire.
    now = lastInput + 599999;
    EXPECT_FALSE(trigger.IsTriggered());
    now = lastInput + 600000;
    EXPECT_TRUE(trigger.IsTriggered());
    // Still idle a minute later, but this period has already fired.
    now += 60000;
    EXPECT_FALSE(trigger.IsTriggered());
    lastInput = now;  // input seen
    now = lastInput + 600000;
    EXPECT_TRUE(trigger.IsTriggered());
    // Reset lets the same idle period fire again.
    trigger.Reset();
    EXPECT_TRUE(trigger.IsTriggered());
    // The tick count wraps around after 49.7 days.
    lastInput = 0xFFFFFFFFu - 1000;
    now = 600000;
    // Unsigned subtraction wraps: 600000 − (0xFFFFFFFF − 1000) is 601001 mod 2^32, which is above
    // 600000, so it fires.
    EXPECT_TRUE(trigger.IsTriggered());
}

TEST(IdleTrigger, WithoutADisplayLogsOnceAndNeverFires) {
    testsupport::IsolatedSettings settings;
    testsupport::TempDir dir;
    WriteProfileString("System", "ErrorLog", dir.File("error.log"));
    // An empty DISPLAY leaves no way to read the idle time.
    const testsupport::ScopedEnv noDisplay("DISPLAY", "");
    CIdleTrigger trigger;
    // Zero seconds would fire on any visit if the idle time could be read.
    trigger.SetIdleSeconds(0);
    for (int visit = 0; visit < 3; ++visit) EXPECT_FALSE(trigger.IsTriggered());
    const std::string log = testsupport::ReadFile(dir.File("error.log"));
    std::size_t logged = 0;
    for (std::size_t at = log.find("Error reading the idle time"); at != std::string::npos;
         at = log.find("Error reading the idle time", at + 1))
        ++logged;
    EXPECT_EQ(logged, 1u) << log;
}

TEST(StartupTrigger, TrueDuringTheFirstPassOnly) {
    testsupport::IsolatedSettings settings;
    CStartupTrigger lonely;
    // A startup trigger outside any scheduler, or in a task outside one, never fires.
    EXPECT_FALSE(lonely.IsTriggered());
    CTask task;
    task.SetTrigger(&lonely);
    EXPECT_FALSE(task.IsTriggered());

    CScheduler scheduler;
    const int id = scheduler.AddTask(task);
    CTask* filed = nullptr;
    ASSERT_TRUE(scheduler.GetTask(id, filed));
    EXPECT_FALSE(filed->IsTriggered());
    // The task held by the scheduler follows the scheduler's startup flag both ways.
    scheduler.SetStartup(1);
    EXPECT_TRUE(filed->IsTriggered());
    scheduler.SetStartup(0);
    EXPECT_FALSE(filed->IsTriggered());
}

}  // namespace

namespace {

// Builds a trigger whose check runs commandLine and compares the exit code with code using op.
CExitCodeTrigger ExitCodeTriggerFor(const std::string& commandLine, std::int32_t op,
                                    std::uint32_t code, std::int32_t requireToggle) {
    CRunProgram program;
    program.SetCommandLine(commandLine);
    CExitCodeTrigger trigger;
    trigger.SetProgram(program);
    trigger.SetOperator(op);
    trigger.SetExitCode(code);
    trigger.SetRequireToggle(requireToggle);
    return trigger;
}

}  // namespace

TEST(ExitCodeTrigger, ComparesTheProgramsExitCode) {
    testsupport::IsolatedSettings settings;  // the start error goes to this error log
    struct Case {
        const char* commandLine;
        std::int32_t op;
        std::uint32_t code;
        bool fires;
    } cases[] = {
        {"sh -c \"exit 3\"", CExitCodeTrigger::opEqual, 3, true},
        {"sh -c \"exit 3\"", CExitCodeTrigger::opEqual, 4, false},
        {"sh -c \"exit 3\"", CExitCodeTrigger::opGreaterThan, 2, true},
        {"sh -c \"exit 3\"", CExitCodeTrigger::opGreaterThan, 3, false},
        {"sh -c \"exit 3\"", CExitCodeTrigger::opLessThan, 4, true},
        {"no-such-program-anywhere", CExitCodeTrigger::opEqual, 99, false},
        {"", CExitCodeTrigger::opEqual, 0, false},
    };
    // Each case gets a fresh trigger, so the first check fires whenever the condition holds. A
    // program that cannot start, or an empty command line, never fires, even against 99 or 0.
    for (const auto& c : cases) {
        CExitCodeTrigger trigger = ExitCodeTriggerFor(c.commandLine, c.op, c.code, 1);
        EXPECT_EQ(trigger.CheckTrigger(), c.fires)
            << c.commandLine << " op " << c.op << " code " << c.code;
    }
}

TEST(ExitCodeTrigger, RequireToggleFiresOnlyWhenTheConditionBecomesTrue) {
    // With the toggle on, a second check with the condition still true does not fire. With it off,
    // every check fires.
    CExitCodeTrigger toggling = ExitCodeTriggerFor("true", CExitCodeTrigger::opEqual, 0, 1);
    EXPECT_TRUE(toggling.CheckTrigger());
    EXPECT_FALSE(toggling.CheckTrigger());  // still true: no new edge
    CExitCodeTrigger every = ExitCodeTriggerFor("true", CExitCodeTrigger::opEqual, 0, 0);
    EXPECT_TRUE(every.CheckTrigger());
    EXPECT_TRUE(every.CheckTrigger());
}

namespace {

// A check program that notes its pid, then runs for ten minutes.
CExitCodeTrigger SlowCheck(const std::string& pidFile) {
    CDosCommand program;
    // exec replaces the shell with sleep, so the pid written by echo $$ is the pid of the sleeping
    // process.
    program.SetCommandLine("echo $$ > '" + pidFile + "'; exec sleep 600");
    CExitCodeTrigger trigger;
    trigger.SetProgram(program);
    return trigger;
}

pid_t PidWhenWritten(const std::string& pidFile) {
    // Polls for up to 1500 × 20 ms, 30 seconds, and returns -1 if no full line appears.
    for (int i = 0; i < 1500; ++i) {
        const std::string text = testsupport::ReadFile(pidFile);
        // Waits for the trailing newline so a half-written pid is never parsed.
        if (!text.empty() && text.back() == '\n') return std::stoi(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Gone and reaped: no process (not even a zombie) has the pid.
bool IsGone(pid_t pid) {
    // Signal 0 sends nothing; it only checks whether the pid exists.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

TEST(ExitCodeTrigger, ASlowCheckRunsBesideTheCallerAndIsKilledAfterTheTimeout) {
    testsupport::IsolatedSettings settings;
    WriteProfileString("System", "ErrorLog", settings.Dir().File("error.log"));
    // A short complete timeout, so the ten-minute check is cut off.
    WriteProfileInt("System", "CompleteEventTimeout", 300);
    const std::string pidFile = settings.Dir().File("check.pid");
    CExitCodeTrigger trigger = SlowCheck(pidFile);

    EXPECT_FALSE(trigger.IsTriggered());  // started; its end is not waited for
    EXPECT_TRUE(trigger.IsCheckRunning());
    const pid_t check = PidWhenWritten(pidFile);
    ASSERT_GT(check, 0);
    // Polls for up to 30 seconds. No visit may fire while the check runs.
    for (int i = 0; i < 1500 && trigger.IsCheckRunning(); ++i) {
        EXPECT_FALSE(trigger.IsTriggered());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(trigger.IsCheckRunning());
    EXPECT_TRUE(IsGone(check));
    EXPECT_NE(testsupport::ReadFile(settings.Dir().File("error.log")).find("did not end within"),
              std::string::npos);
}

TEST(ExitCodeTrigger, CancellingOrDroppingTheTriggerKillsItsCheck) {
    testsupport::IsolatedSettings settings;
    const std::string pidFile = settings.Dir().File("check.pid");
    struct Case {
        const char* how;
        void (*end)(std::unique_ptr<CExitCodeTrigger>&);
    } cases[] = {
        {"cancelled", [](std::unique_ptr<CExitCodeTrigger>& t) { t->CancelCheck(); }},
        {"destroyed", [](std::unique_ptr<CExitCodeTrigger>& t) { t.reset(); }},
        {"given a new program",
         [](std::unique_ptr<CExitCodeTrigger>& t) { t->SetProgram(CRunProgram()); }},
    };
    for (const Case& c : cases) {
        ::unlink(pidFile.c_str());
        auto trigger = std::make_unique<CExitCodeTrigger>(SlowCheck(pidFile));
        EXPECT_FALSE(trigger->IsTriggered()) << c.how;
        const pid_t check = PidWhenWritten(pidFile);
        ASSERT_GT(check, 0) << c.how;
        // Each way of ending the trigger must leave its check process gone by the time it returns.
        c.end(trigger);
        EXPECT_TRUE(IsGone(check)) << c.how;
    }
}

TEST(ExitCodeTrigger, StoppingTheSchedulerKillsARunningCheck) {
    testsupport::IsolatedSettings settings;
    const std::string pidFile = settings.Dir().File("check.pid");
    CScheduler scheduler;
    CTask task;
    const CExitCodeTrigger trigger = SlowCheck(pidFile);
    task.SetTrigger(&trigger);
    scheduler.AddTask(task);
    scheduler.Run(0);
    const pid_t check = PidWhenWritten(pidFile);
    ASSERT_GT(check, 0);
    // After StopThread returns, the check process must already be gone and reaped.
    scheduler.StopThread();
    EXPECT_TRUE(IsGone(check));
}
