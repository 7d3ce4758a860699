// Calendar triggers against a set clock: firing, past-due handling, next-run
// computation, rescheduling limits and texts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "common/profile.h"
#include "scheduler/tasks/task.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "scheduler/triggers/timed_trigger.h"
#include "support/isolated_settings.h"

namespace {

// The day-1 values are used only for their time of day, as window starts and ends; days 12, 13 and
// 14 are Saturday, Sunday and Monday.
COleDateTime At(int day, int hour, int minute = 0, int second = 0) {
    return COleDateTime(2026, 12, day, hour, minute, second);  // 12 December 2026 is a Saturday
}

// A settable "now" for the length of a test.
class Clock {
  public:
    // m_now is declared before m_scoped, so it is set before the lambda can read it; the lambda
    // reads it through this, so each Set changes what the scheduler takes as now while the Clock
    // lives.
    explicit Clock(COleDateTime now) : m_now(now), m_scoped([this] { return m_now; }) {}
    void Set(COleDateTime now) { m_now = now; }

  private:
    COleDateTime m_now;
    sched::ScopedClock m_scoped;
};

// A task owning the trigger, so that disabling and logging have a target.
struct Fixture {
    // settings must stay declared before log, because log's initializer calls settings.Dir() and
    // members are built in declaration order.
    testsupport::IsolatedSettings settings;
    CTask task;
    std::string log = settings.Dir().File("error.log");

    // Sends the error log into the isolated directory and enables it, so Logged can find the
    // rescheduling error message.
    Fixture() {
        WriteProfileString("System", "ErrorLog", log.c_str());
        WriteProfileInt("System", "ErrorLogEnabled", 1);
    }
    // Returns the trigger the task now holds, not the argument, so later calls and checks act on
    // what the task fires from.
    template <typename T>
    T& Install(const T& trigger) {
        task.SetTrigger(&trigger);
        return static_cast<T&>(*task.GetTrigger());
    }
    bool Logged(const std::string& text) const {
        return testsupport::FileExists(log) &&
               testsupport::ReadFile(log).find(text) != std::string::npos;
    }
};

// At 08:59:59 the time is not reached; at 09:00:00 it fires, the next time moves a day to 13
// December 09:00, and 09:00 becomes the last scheduled time. HasChanged reports this once and then
// reads false, and a second poll at the same second does not fire.
TEST(ScheduleTrigger, DailyFiresAtTheFirstPollAtOrAfterItsTime) {
    Fixture f;
    Clock clock(At(12, 8, 59, 59));
    CDaily daily;
    daily.SetNextScheduledTime(At(12, 9));
    CDaily& trigger = f.Install(daily);
    EXPECT_FALSE(f.task.IsTriggered());
    clock.Set(At(12, 9, 0, 0));
    EXPECT_TRUE(f.task.IsTriggered());
    EXPECT_EQ(trigger.GetNextScheduledTime(), At(13, 9));
    EXPECT_EQ(trigger.GetLastScheduledTime(), At(12, 9));
    EXPECT_TRUE(f.task.HasChanged());
    EXPECT_FALSE(f.task.HasChanged());
    EXPECT_FALSE(f.task.IsTriggered());
    EXPECT_EQ(f.task.GetNextRunTimeAsString(), "12/13/2026 09:00:00 AM");
    EXPECT_EQ(f.task.GetLastScheduledTimeAsString(), "12/12/2026 09:00:00 AM");
}

// An hourly trigger due at 09:00 is polled 10 or 11 seconds late. At 10 seconds it still counts as
// on time. At 11 seconds it fires only with execute-if-past-due, moves to 10:00 without firing
// with reschedule-if-past-due, and with neither keeps 09:00 and shows "Never".
TEST(ScheduleTrigger, PastDueHandling) {
    struct Case {
        const char* what;
        int executeIfPastDue;
        int rescheduleIfPastDue;
        int pollSecondsLate;
        bool fires;
        COleDateTime next;
        const char* nextText;
    } cases[] = {
        {"on time within the grace", 0, 0, 10, true, At(12, 10), "12/12/2026 10:00:00 AM"},
        {"execute if past due", 1, 0, 11, true, At(12, 10), "12/12/2026 10:00:00 AM"},
        {"reschedule if past due", 0, 1, 11, false, At(12, 10), "12/12/2026 10:00:00 AM"},
        {"neither", 0, 0, 11, false, At(12, 9), "Never"},
    };
    for (const Case& c : cases) {
        Fixture f;
        Clock clock(At(12, 9, 0, c.pollSecondsLate));
        CInterval hourly(0, 1, 0, 0, 1);
        hourly.SetNextScheduledTime(At(12, 9));
        hourly.SetExecuteIfPastDue(c.executeIfPastDue);
        hourly.SetRescheduleIfPastDue(c.rescheduleIfPastDue);
        CInterval& trigger = f.Install(hourly);
        EXPECT_EQ(f.task.IsTriggered(), c.fires) << c.what;
        EXPECT_EQ(trigger.GetNextScheduledTime(), c.next) << c.what;
        EXPECT_EQ(f.task.GetNextRunTimeAsString(), c.nextText) << c.what;
        // Nothing more fires until the next time.
        EXPECT_FALSE(f.task.IsTriggered()) << c.what;
    }
}

// Each case installs the same hourly trigger, applies its setup and calls Reschedule once. In the
// catch-up case the step is 1 h 7 min; 22 steps from 11 December 09:00 add 1474 minutes and land
// on 12 December 09:34, the first step after 09:30.
TEST(ScheduleTrigger, NextRunComputation) {
    using Setup = std::function<void(CInterval&, CTask&)>;
    struct Case {
        const char* what;
        COleDateTime now;
        COleDateTime scheduled;
        Setup setup;
        COleDateTime expected;
    } cases[] = {
        {"an hour on", At(12, 9), At(12, 9), [](CInterval&, CTask&) {}, At(12, 10)},
        {"mixed span in whole seconds", At(12, 9), At(12, 9),
         [](CInterval& t, CTask&) {
             t.SetDays(1);
             t.SetHours(2);
             t.SetMinutes(3);
             // One day, two hours, three minutes and four seconds from 12 December 09:00 gives
             // exactly 13 December 11:03:04.
             t.SetSeconds(4);
         },
         At(13, 11, 3, 4)},
        {"catches up past missed times", At(12, 9, 30), At(11, 9),
         [](CInterval& t, CTask&) { t.SetMinutes(7); }, At(12, 9, 34)},
        {"window across midnight accepts 23:00", At(12, 22), At(12, 22),
         [](CInterval& t, CTask&) {
             t.SetTimeRange(1), t.SetStartTime(At(1, 22)), t.SetEndTime(At(1, 6));
         },
         At(12, 23)},
        {"window across midnight accepts 02:00", At(13, 1), At(13, 1),
         [](CInterval& t, CTask&) {
             t.SetTimeRange(1), t.SetStartTime(At(1, 22)), t.SetEndTime(At(1, 6));
         },
         At(13, 2)},
        {"window across midnight skips the day", At(13, 6), At(13, 6),
         [](CInterval& t, CTask&) {
             // One hour on from 06:00 is 07:00, which lies outside 22:00 to 06:00, so the next
             // time is the window's start at 22:00 the same day.
             t.SetTimeRange(1), t.SetStartTime(At(1, 22)), t.SetEndTime(At(1, 6));
         },
         At(13, 22)},
        {"window end compares minutes too", At(12, 10, 20), At(12, 10, 20),
         [](CInterval& t, CTask&) {
             t.SetMinutes(30);
             t.SetHours(0);
             // A start of 10:30 after an end of 10:15 leaves only 10:15:01 to 10:29:59 outside.
             // Thirty minutes on from 10:20 is 10:50, which is inside, so the end is compared by
             // minute and not only by hour.
             t.SetTimeRange(1), t.SetStartTime(At(1, 10, 30)), t.SetEndTime(At(1, 10, 15));
         },
         At(12, 10, 50)},
        {"office hours on weekdays", At(12, 17), At(12, 17),  // Saturday
         [](CInterval& t, CTask&) {
             t.SetTimeRange(1);
             t.SetWeekDay(0, 0);
             // Weekdays 0 and 6 are turned off, so from Saturday 17:00 the weekend is skipped and
             // the next time is Monday 14 December 08:00.
             t.SetWeekDay(6, 0);
         },
         At(14, 8)},
        {"from the last run", At(12, 10), At(12, 9),
         [](CInterval& t, CTask& task) {
             t.SetRescheduleFromScheduledTime(0);
             // Stepping from the last run gives 09:30 plus an hour, 10:30. The next case has no
             // last run and steps from now instead: 10:00:05 plus an hour is 11:00:05.
             task.SetLastRuntime(At(12, 9, 30));
         },
         At(12, 10, 30)},
        {"from now when the task never ran", At(12, 10, 0, 5), At(12, 9),
         [](CInterval& t, CTask&) { t.SetRescheduleFromScheduledTime(0); }, At(12, 11, 0, 5)},
        {"random minutes", At(12, 9), At(12, 9),
         [](CInterval& t, CTask&) {
             t.SetRandom(1);
             t.SetRandomType(CInterval::randomMinutes);
         },
         At(12, 9, 7)},
    };
    // The random source returns 7 whenever 7 lies in [low, high] and low otherwise, so the
    // random-minutes case gives a fixed 09:07.
    sched::ScopedRandom random([](int low, int high) { return low <= 7 && 7 <= high ? 7 : low; });
    for (const Case& c : cases) {
        Fixture f;
        Clock clock(c.now);
        CInterval interval(0, 1, 0, 0, 1);
        interval.SetNextScheduledTime(c.scheduled);
        CInterval& trigger = f.Install(interval);
        c.setup(trigger, f.task);
        trigger.Reschedule();
        EXPECT_EQ(trigger.GetNextScheduledTime(), c.expected)
            << c.what << ": " << trigger.GetNextScheduledTime().Format("%Y-%m-%d %H:%M:%S");
        EXPECT_EQ(f.task.IsEnabled(), 1) << c.what;
        EXPECT_EQ(trigger.GetLastScheduledTime(), c.scheduled) << c.what;
    }
}

// Only the time of day is compared, and both edges count as inside. For 22:00 to 06:00, midnight
// is inside. For 10:30 to 10:15 the window wraps, so 10:20 falls in the gap while 23:59:59 is
// inside.
TEST(ScheduleTrigger, WindowEdgesAreInclusive) {
    struct Case {
        COleDateTime start, end, time;
        bool inside;
    } cases[] = {
        {At(1, 8), At(1, 17), At(12, 8), true},
        {At(1, 8), At(1, 17), At(12, 17), true},
        {At(1, 8), At(1, 17), At(12, 17, 0, 1), false},
        {At(1, 8), At(1, 17), At(12, 7, 59, 59), false},
        {At(1, 22), At(1, 6), At(12, 22), true},
        {At(1, 22), At(1, 6), At(13, 6), true},
        {At(1, 22), At(1, 6), At(13, 6, 0, 1), false},
        {At(1, 22), At(1, 6), At(12, 21, 59, 59), false},
        {At(1, 22), At(1, 6), At(12, 0), true},
        {At(1, 10, 30), At(1, 10, 15), At(12, 10, 20), false},
        {At(1, 10, 30), At(1, 10, 15), At(12, 23, 59, 59), true},
    };
    for (const Case& c : cases) {
        CInterval interval;
        interval.SetTimeRange(1);
        interval.SetStartTime(c.start);
        interval.SetEndTime(c.end);
        interval.SetNextScheduledTime(c.time);
        EXPECT_EQ(interval.IsScheduledWithinRange(), c.inside)
            << c.start.Format("%H:%M") << "-" << c.end.Format("%H:%M") << " "
            << c.time.Format("%H:%M:%S");
    }
}

// Each setup leaves no time the trigger can reach. The due poll still fires once, then the task is
// disabled with status "None", the next time stays a valid date, and the error is logged. Example:
// a daily step from 09:00 always lands on 09:00, never on the 03:00 window.
TEST(ScheduleTrigger, SettingsThatGiveNoTimeDisableTheTask) {
    using Setup = std::function<void(CInterval&)>;
    struct Case {
        const char* what;
        Setup setup;
    } cases[] = {
        {"no weekday",
         [](CInterval& t) {
             for (int d = 0; d < 7; ++d) t.SetWeekDay(d, 0);
         }},
        {"zero interval", [](CInterval& t) { t.SetDays(0), t.SetHours(0); }},
        {"negative interval", [](CInterval& t) { t.SetDays(0), t.SetHours(-1); }},
        {"zero random interval",
         [](CInterval& t) { t.SetRandom(1), t.SetRandomMin(0), t.SetRandomMax(0); }},
        {"interval of the most days there are", [](CInterval& t) { t.SetDays(INT_MAX); }},
        {"interval of the most days from the last run",
         [](CInterval& t) { t.SetDays(INT_MAX), t.SetRescheduleFromScheduledTime(0); }},
        {"interval of the most hours", [](CInterval& t) { t.SetDays(0), t.SetHours(INT_MAX); }},
        {"random interval of the most days",
         [](CInterval& t) { t.SetRandom(1), t.SetRandomMin(INT_MAX), t.SetRandomMax(INT_MAX); }},
        {"window that no multiple of the span reaches",
         [](CInterval& t) {
             t.SetDays(1), t.SetHours(0);
             t.SetTimeRange(1), t.SetStartTime(At(1, 3)), t.SetEndTime(At(1, 3));
         }},
    };
    for (const Case& c : cases) {
        Fixture f;
        Clock clock(At(12, 9));
        CInterval interval(0, 1, 0, 0, 1);
        interval.SetNextScheduledTime(At(12, 9));
        CInterval& trigger = f.Install(interval);
        c.setup(trigger);
        EXPECT_TRUE(f.task.IsTriggered()) << c.what;
        EXPECT_EQ(f.task.IsEnabled(), 0) << c.what;
        EXPECT_EQ(f.task.GetStatusAsString(), "None") << c.what;
        EXPECT_TRUE(trigger.GetNextScheduledTime().IsValid()) << c.what;
        EXPECT_TRUE(f.Logged("Rescheduling error. Review scheduling options. They may be invalid."))
            << c.what;
    }
}

// The last time to schedule, 11 December 09:00, lies before the due time, so the first poll does
// not fire.
TEST(ScheduleTrigger, RescheduleUntilEndsTheSchedule) {
    Fixture f;
    Clock clock(At(12, 9));
    CInterval interval(1, 0, 0, 0, 1);
    interval.SetNextScheduledTime(At(12, 9));
    interval.SetRescheduleUntil(1);
    interval.SetLastTimeToSchedule(At(11, 9));
    CInterval& trigger = f.Install(interval);
    EXPECT_FALSE(f.task.IsTriggered());

    // The last firing: the next time lies beyond the end, so the task ends.
    trigger.SetLastTimeToSchedule(At(12, 12));
    EXPECT_TRUE(f.task.IsTriggered());
    EXPECT_EQ(f.task.IsEnabled(), 0);
    EXPECT_FALSE(trigger.IsNextScheduledTimeValid());
}

// A new COnce is due now and may run until 30 days later, 11 January. Unlike the daily trigger it
// reports no change after firing, and it does not fire again at later times until it is given a
// new one.
TEST(ScheduleTrigger, OnceFiresOnceAndNewTriggersFireAtTheFirstPoll) {
    Fixture f;
    Clock clock(At(12, 9));
    COnce once;
    EXPECT_EQ(once.GetNextScheduledTime(), At(12, 9));
    EXPECT_EQ(once.GetLastTimeToSchedule(), COleDateTime(2027, 1, 11, 9, 0, 0));
    COnce& trigger = f.Install(once);
    EXPECT_EQ(trigger.GetLastRunTimeAsString(), "Never");
    clock.Set(At(12, 9, 0, 5));
    EXPECT_TRUE(f.task.IsTriggered());
    EXPECT_FALSE(f.task.HasChanged());
    EXPECT_EQ(trigger.GetLastScheduledTime(), At(12, 9));
    EXPECT_FALSE(f.task.IsTriggered());
    clock.Set(At(20, 9));
    EXPECT_FALSE(f.task.IsTriggered());
    trigger.SetNextScheduledTime(At(21, 9));
    clock.Set(At(21, 9));
    EXPECT_TRUE(f.task.IsTriggered());
    EXPECT_EQ(f.task.GetFrequencyAsString(), "Once");
}

// Before each poll at 09, 10 and 11 o'clock the task is written and read back; each copy must fire
// on the exact hour, and the final 12:00:00 shows no fraction of a second crept in.
TEST(ScheduleTrigger, TimesSurviveTheFileInWholeSeconds) {
    Clock clock(At(12, 9));
    CTask task;
    CInterval interval(0, 1, 0, 0, 1);
    interval.SetNextScheduledTime(At(12, 9));
    task.SetTrigger(&interval);
    for (int i = 0; i < 3; ++i) {
        std::string error;
        const std::unique_ptr<CObject> read =
            ReadArchiveObject(WriteArchiveObject(task), CTask::classCTask, error);
        ASSERT_NE(read, nullptr) << error;
        task = static_cast<const CTask&>(*read);
        clock.Set(At(12, 9 + i));
        ASSERT_TRUE(task.IsTriggered());
    }
    auto& trigger = static_cast<CInterval&>(*task.GetTrigger());
    EXPECT_EQ(trigger.GetNextScheduledTime().Format("%H:%M:%S"), "12:00:00");
}

// CheckTrigger always reports true and counts its calls, so checks shows how often the base class
// really checks.
class CountingTrigger : public CBaseTimedTrigger {
  public:
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CountingTrigger>(*this);
    }
    bool CheckTrigger() override { return ++checks > 0; }
    int checks = 0;
};

// The first poll checks at once. Polls at the same second and 30 seconds later do not check, but
// one at 31 seconds does, giving two checks. With no schedule, both texts read "Never".
TEST(TimedTrigger, ChecksAtMostOncePerInterval) {
    Clock clock(At(12, 9));
    CountingTrigger trigger;
    EXPECT_TRUE(trigger.IsTriggered());
    EXPECT_FALSE(trigger.IsTriggered());
    clock.Set(At(12, 9, 0, 30));
    EXPECT_FALSE(trigger.IsTriggered());
    clock.Set(At(12, 9, 0, 31));
    EXPECT_TRUE(trigger.IsTriggered());
    EXPECT_EQ(trigger.checks, 2);
    EXPECT_EQ(trigger.GetFrequencyAsString(), "Never");
    EXPECT_EQ(trigger.GetNextRunTimeAsString(), "Never");
}

}  // namespace
