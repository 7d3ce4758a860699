/*
 * Provides time-based triggers: a one-off time, a repeating interval limited by weekdays and a
 * time-of-day window, and CDaily, which adds only its own version to CInterval's archive.
 * CBaseScheduleTrigger fires when the next scheduled time arrives, handles being past due and an
 * end date, and calls Reschedule after firing. CInterval's Reschedule finds the next time through
 * Advance, which steps by the span until a time is late enough, on an allowed weekday and inside
 * the window. A next time beyond the horizon disables the task and logs an error.
 */
#include "scheduler/triggers/schedule_triggers.h"

#include "scheduler/tasks/task.h"
#include "scheduler/triggers/clock.h"

VESK_IMPLEMENT_BASE(CBaseScheduleTrigger, CBaseTrigger, 1);
VESK_IMPLEMENT_SERIAL(COnce, CBaseScheduleTrigger, 1);
VESK_IMPLEMENT_SERIAL(CInterval, CBaseScheduleTrigger, 2);
VESK_IMPLEMENT_SERIAL(CDaily, CInterval, 1);

namespace {

// A next time that is late by up to this many seconds still fires normally.
constexpr std::int64_t kPastDueGraceSeconds = 10;

}  // namespace

// ---------------------------------------------------------------- base

CBaseScheduleTrigger::CBaseScheduleTrigger()
    : m_NextScheduledTime(sched::Now()),
      m_LastScheduledTime(NeverDateTime()),
      m_LastTimeToSchedule(m_NextScheduledTime + 30 * kSecondsPerDay) {}

bool CBaseScheduleTrigger::IsPastDue() const {
    return m_NextScheduledTime + kPastDueGraceSeconds < sched::Now();
}

bool CBaseScheduleTrigger::IsTriggered() {
    const COleDateTime now = sched::Now();
    // Past the end date the trigger never fires, whether it is past due or not.
    if (m_bRescheduleUntil && now > m_LastTimeToSchedule) return false;
    // Example: with the next time at 12:00:00, the trigger fires as on time at 12:00:10, but at
    // 12:00:11 it is past due.
    if (m_NextScheduledTime + kPastDueGraceSeconds < now) {
        if (m_bExecuteIfPastDue) {
            Reschedule();
            return true;
        }
        // Rescheduling without firing skips the missed time. With neither option set, the trigger
        // stays past due and does not fire.
        if (m_bRescheduleIfPastDue) Reschedule();
        return false;
    }
    if (now < m_NextScheduledTime) return false;
    Reschedule();
    return true;
}

std::string CBaseScheduleTrigger::GetNextRunTimeAsString() const {
    // This compares with now without the grace, so the text can read Never a few seconds before
    // IsTriggered treats the time as past due.
    if (m_NextScheduledTime < sched::Now() && !m_bExecuteIfPastDue && !m_bRescheduleIfPastDue)
        return "Never";
    return m_NextScheduledTime.Format(kRunTimeFormat);
}

std::string CBaseScheduleTrigger::GetLastRunTimeAsString() const {
    if (m_LastScheduledTime == NeverDateTime()) return "Never";
    return m_LastScheduledTime.Format(kRunTimeFormat);
}

void CBaseScheduleTrigger::FailReschedule() const {
    if (CTask* task = GetTask()) task->SetEnabled(0);
    LogError(kRescheduleError);
}

// A time more than kRescheduleHorizonDays ahead fails and disables the task.
bool CBaseScheduleTrigger::IsScheduledTimeRangeValid(const COleDateTime& time) const {
    if (time - sched::Now() <= kRescheduleHorizonDays * kSecondsPerDay) return true;
    FailReschedule();
    return false;
}

void CBaseScheduleTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
    ar.Date(m_NextScheduledTime);
    ar.Date(m_LastScheduledTime);
    ar.Int(m_bExecuteIfPastDue);
    ar.Int(m_bRescheduleIfPastDue);
    ar.Int(m_bRescheduleUntil);
    ar.Date(m_LastTimeToSchedule);
}

// ---------------------------------------------------------------- once

bool COnce::IsTriggered() {
    // Once the last scheduled time equals the next one, the one-off trigger never fires again.
    if (m_LastScheduledTime == m_NextScheduledTime) return false;
    return CBaseScheduleTrigger::IsTriggered();
}

void COnce::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseScheduleTrigger::classCBaseScheduleTrigger);
    CBaseScheduleTrigger::Serialize(ar);
    ar.Version(1);
}

// ---------------------------------------------------------------- interval

CInterval::CInterval(int days, int hours, int minutes, int seconds, int rescheduleFromScheduledTime)
    : m_bRescheduleFromScheduledTime(rescheduleFromScheduledTime),
      m_nSeconds(seconds),
      m_nMinutes(minutes),
      m_nHours(hours),
      m_nDays(days) {}

// The sum is computed in 64 bits. Example: 1 day 2 h 3 min 4 s gives 86400 + 7200 + 180 + 4 =
// 93784 seconds.
std::int64_t CInterval::GetSpanSeconds() const {
    return static_cast<std::int64_t>(m_nDays) * kSecondsPerDay +
           static_cast<std::int64_t>(m_nHours) * 3600 + static_cast<std::int64_t>(m_nMinutes) * 60 +
           m_nSeconds;
}

bool CInterval::IsScheduledWeekDay() const {
    return WeekDayAllows(m_NextScheduledTime);
}

bool CInterval::IsScheduledWithinRange() const {
    return WindowAllows(m_NextScheduledTime);
}

bool CInterval::WeekDayAllows(const COleDateTime& time) const {
    return GetWeekDay(time.GetDayOfWeek0()) != 0;
}

bool CInterval::WindowAllows(const COleDateTime& time) const {
    if (!m_bTimeRange) return true;
    // Whole time of day, hours, minutes and seconds: a window whose end is
    // earlier in the day than its start runs across midnight.
    const std::int64_t start = m_StartTime.GetSecondsOfDay();
    const std::int64_t end = m_EndTime.GetSecondsOfDay();
    const std::int64_t timeOfDay = time.GetSecondsOfDay();
    // Both ends are included. Example: a window from 22:00 to 06:00 accepts 23:30 and 05:00 but
    // not 12:00.
    if (end >= start) return timeOfDay >= start && timeOfDay <= end;
    return timeOfDay >= start || timeOfDay <= end;
}

bool CInterval::IsNextScheduledTimeValid() const {
    if (!IsScheduledWithinRange() || !IsScheduledWeekDay()) return false;
    // A next time past the end date is not valid.
    return !m_bRescheduleUntil || !(m_LastTimeToSchedule < m_NextScheduledTime);
}

bool CInterval::IsAcceptable(const COleDateTime& time) const {
    return WeekDayAllows(time) && WindowAllows(time);
}

bool CInterval::Advance(COleDateTime& time, std::int64_t span, bool strictlyAfterNow) {
    // A span that does not move forward or leaps past the horizon (beyond
    // the dates there are, for the largest), or no weekday at all, can never
    // give a time: fail at once instead of looping.
    bool anyDay = false;
    for (int day : m_WeekDay) anyDay = anyDay || day != 0;
    if (span <= 0 || span > kRescheduleHorizonDays * kSecondsPerDay || !anyDay || !time.IsValid()) {
        FailReschedule();
        return false;
    }
    const COleDateTime now = sched::Now();
    auto tooEarly = [&](const COleDateTime& t) { return strictlyAfterNow ? t <= now : t < now; };
    // Times before now are skipped whatever their weekday or window, so jump
    // over them in one step; the loop below then makes the last move.
    if (tooEarly(time)) {
        // Example: with span 3600, time 10:00 and now 15:30, steps is 5, so time jumps to 14:00,
        // and the loop then moves it to 15:00 and then 16:00.
        const std::int64_t steps = (now - time) / span;
        if (steps > 1) time = time + (steps - 1) * span;
    }
    while (tooEarly(time) || !IsAcceptable(time)) {
        time = time + span;
        // Each step is checked against the horizon, which bounds the loop.
        if (!IsScheduledTimeRangeValid(time)) return false;
    }
    return true;
}

void CInterval::Reschedule() {
    CBaseScheduleTrigger::Reschedule();
    m_LastScheduledTime = m_NextScheduledTime;
    bool scheduled = false;
    if (m_bRandom) {
        RescheduleRandom();
        scheduled = true;
    } else if (m_bRescheduleFromScheduledTime) {
        const std::int64_t span = GetSpanSeconds();
        COleDateTime time = m_NextScheduledTime + span;
        // When counting from the scheduled time, a next time equal to now is allowed.
        scheduled = Advance(time, span, false);
        if (scheduled) m_NextScheduledTime = time;
    } else {
        const CTask* task = GetTask();
        const COleDateTime lastRun = task != nullptr ? task->GetLastRuntime() : NeverDateTime();
        COleDateTime time =
            lastRun.IsValid() && lastRun != NeverDateTime() ? lastRun : sched::Now();
        // Counts from the task's last run, or from now when there is none. The next time must lie
        // strictly after now.
        scheduled = Advance(time, GetSpanSeconds(), true);
        if (scheduled) m_NextScheduledTime = time;
    }
    // The new time is still kept, but a next time past the end date disables the task.
    if (scheduled && m_bRescheduleUntil && m_LastTimeToSchedule < m_NextScheduledTime) {
        if (CTask* task = GetTask()) task->SetEnabled(0);
    }
}

void CInterval::RescheduleRandom() {
    static constexpr std::int64_t kUnitSeconds[] = {kSecondsPerDay, 3600, 60, 1};
    // An out-of-range random type falls back to days.
    const int unit =
        m_nRandomType >= randomDays && m_nRandomType <= randomSeconds ? m_nRandomType : randomDays;
    // The span is a random count of the chosen unit. A count of zero or less makes Advance fail
    // and disable the task.
    const std::int64_t span = static_cast<std::int64_t>(sched::Random(m_nRandomMin, m_nRandomMax)) *
                              kUnitSeconds[static_cast<std::size_t>(unit)];
    COleDateTime time = m_NextScheduledTime + span;
    if (Advance(time, span, false)) m_NextScheduledTime = time;
}

void CInterval::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseScheduleTrigger::classCBaseScheduleTrigger);
    CBaseScheduleTrigger::Serialize(ar);
    ar.Version(2);
    ar.Int(m_bRescheduleFromScheduledTime);
    ar.Int(m_nDays);
    ar.Int(m_nHours);
    ar.Int(m_nMinutes);
    ar.Int(m_nSeconds);
    ar.Int(m_bTimeRange);
    ar.Date(m_StartTime);
    ar.Date(m_EndTime);
    for (int& day : m_WeekDay) ar.Int(day);
    // The random settings are read or written only when the object's schema is above 1.
    if (ar.GetObjectSchema(classCInterval) > 1) {
        ar.Int(m_bRandom);
        ar.Int(m_nRandomType);
        ar.Int(m_nRandomMin);
        ar.Int(m_nRandomMax);
    }
}

// ---------------------------------------------------------------- daily

void CDaily::Serialize(CArchive& ar) {
    ar.SerializeClass(CInterval::classCInterval);
    CInterval::Serialize(ar);
    ar.Version(1);
}
