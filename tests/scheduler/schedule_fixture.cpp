/*
 * Builds the fixed sample task and schedule that the schedule-file tests write, compare with
 * golden files and read back. Each builder installs a ScopedClock for its whole body, so any clock
 * read made while the objects are set up returns FixtureNow. MakeSampleTask sets many fields off
 * their defaults and gives the task an interval trigger and three actions. MakeSampleSchedule adds
 * that task first and then four simpler ones: one with no trigger, and one each with a once, a
 * daily and an interval trigger.
 */
#include "schedule_fixture.h"

#include "scheduler/actions/run_program.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace testsupport {

COleDateTime FixtureNow() {
    return COleDateTime(2026, 12, 12, 8, 0, 0);
}

std::unique_ptr<CTask> MakeSampleTask() {
    // The clock override lasts only while clock is in scope, that is, until the task is returned.
    sched::ScopedClock clock([] { return FixtureNow(); });
    auto task = std::make_unique<CTask>();
    task->SetDescription("Nightly backup");
    task->SetComment("copies the projects");
    task->SetWaveFile("/usr/share/sounds/done.wav");
    task->SetLogFile("/var/log/backup.log");
    task->SetEnabled(0);
    task->SetLog(1);
    task->SetAlarm(1);
    task->SetSuspend(1);
    task->SetPrompt(1);
    task->SetDelete(1);
    task->SetDisable(1);
    task->SetIncludedInMenu(0);
    task->SetCreateDesktop(1);
    task->SetVirtualKeyCode('B');
    task->SetModifiers(CTask::kModControl | CTask::kModAlt);
    task->SetLastRuntime(COleDateTime(2026, 12, 11, 22, 15, 30));
    task->SetTaskIcon("/usr/share/icons/backup.png", 3);
    task->SetTranslationString("%PASSWORD%", "s3cret");
    task->SetTranslationString("%TARGET%", "/mnt/backup");

    CInterval interval(0, 2, 30, 15, 0);
    interval.SetTimeRange(1);
    interval.SetStartTime(COleDateTime(1990, 4, 1, 22, 0, 0));
    interval.SetEndTime(COleDateTime(1990, 4, 1, 6, 0, 0));
    interval.SetWeekDay(0, 0);
    interval.SetRandom(1);
    interval.SetRandomType(CInterval::randomMinutes);
    interval.SetRandomMin(5);
    interval.SetRandomMax(50);
    // The next run is set for 23:00 on the fixture day, after FixtureNow's 08:00.
    interval.SetNextScheduledTime(COleDateTime(2026, 12, 12, 23, 0, 0));
    interval.SetExecuteIfPastDue(1);
    interval.SetRescheduleIfPastDue(0);
    interval.SetRescheduleUntil(1);
    interval.SetLastTimeToSchedule(COleDateTime(2027, 6, 30, 0, 0, 0));
    task->SetTrigger(&interval);

    CRunProgram program;
    program.SetCommandLine("rsync -a /home /mnt/backup");
    program.SetWorkingDir("/home");
    program.SetRunStyle(3);
    program.SetPriorityClass(CRunProgram::idlePriority);
    program.SetSeparateMemorySpace(1);
    program.SetSuspend(1);
    // The actions are added in a fixed order that the golden files record: run program, DOS
    // command, then macro.
    task->AddAction(program);
    CDosCommand dos;
    // The line keeps %TARGET% as written; the task's translation string for it is stored
    // alongside.
    dos.SetCommandLine("echo done > %TARGET%/stamp");
    task->AddAction(dos);
    COrvandelMacro macro;
    macro.SetCommandLine("/home/me/report.ov");
    task->AddAction(macro);
    return task;
}

std::unique_ptr<CScheduler> MakeSampleSchedule() {
    sched::ScopedClock clock([] { return FixtureNow(); });
    auto scheduler = std::make_unique<CScheduler>();
    scheduler->SetBeep(0);
    scheduler->SetControlCommandsInQuickMenu(0);
    scheduler->SetShowIconsInQuickMenu(1);
    scheduler->SetVirtualKeyCode(0x7B);
    scheduler->SetModifiers(CTask::kModShift);
    scheduler->SetTranslationString("%SERVER%", "mail.example.org");

    std::unique_ptr<CTask> full = MakeSampleTask();
    // Added to an empty scheduler, the full task gets ID 1, the task the tests read as
    // sample_task.txt.
    scheduler->AddTask(*full);

    CTask manual;
    manual.SetDescription("Manual task");
    scheduler->AddTask(manual);

    CTask once;
    once.SetDescription("Once");
    COnce onceTrigger;
    onceTrigger.SetNextScheduledTime(COleDateTime(2026, 12, 24, 18, 0, 0));
    once.SetTrigger(&onceTrigger);
    // The IDs follow in order: Once gets 3, Daily gets 4 and the hourly interval task gets 5,
    // matching the frequency strings the round-trip test expects.
    scheduler->AddTask(once);

    CTask daily;
    daily.SetDescription("Daily at nine");
    CDaily dailyTrigger;
    dailyTrigger.SetNextScheduledTime(COleDateTime(2026, 12, 13, 9, 0, 0));
    dailyTrigger.SetLastScheduledTime(COleDateTime(2026, 12, 12, 9, 0, 0));
    for (int day : {0, 6}) dailyTrigger.SetWeekDay(day, 0);
    daily.SetTrigger(&dailyTrigger);
    COrvandelMacro report;
    // A path with backslashes and a space, stored exactly as given.
    report.SetCommandLine("C:\\Reports\\daily report.ov");
    daily.AddAction(report);
    scheduler->AddTask(daily);

    CTask hourly;
    hourly.SetDescription("Hourly in office hours");
    CInterval hourlyTrigger(0, 1, 0, 0, 1);
    hourlyTrigger.SetTimeRange(1);
    // The hourly task's next run is 14 December, two days after FixtureNow.
    hourlyTrigger.SetNextScheduledTime(COleDateTime(2026, 12, 14, 8, 0, 0));
    hourly.SetTrigger(&hourlyTrigger);
    scheduler->AddTask(hourly);
    return scheduler;
}

}  // namespace testsupport
