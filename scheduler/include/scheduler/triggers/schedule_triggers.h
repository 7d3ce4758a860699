/*
 * Declares the calendar triggers as one hierarchy. CBaseScheduleTrigger holds the next and last
 * scheduled times and the past-due and reschedule-until settings shared by every subclass. COnce,
 * CInterval and CDaily override Reschedule to move those times on. CInterval adds the interval,
 * weekday, daily-window and random-interval settings behind private stepping helpers. CDaily
 * reuses all of CInterval and only presets its constructor arguments. IsScheduledTimeRangeValid
 * and FailReschedule are the shared ways a reschedule reports that it cannot find a time.
 */
#pragma once
// The calendar triggers: once, at intervals (with a daily window, weekdays and
// random intervals) and daily. Times are whole seconds (date_time.h); "now"
// comes from sched::Now().
#include <array>
#include <cstdint>

#include "scheduler/triggers/base_trigger.h"

// Base of the calendar triggers: the subclasses compute m_NextScheduledTime, and the accessors
// below expose it and the related settings to the rest of the scheduler.
class CBaseScheduleTrigger : public CBaseTrigger {
    VESK_DECLARE_SERIAL(CBaseScheduleTrigger)
  public:
    // Longest step a rescheduling may look ahead before it gives up.
    static constexpr std::int64_t kRescheduleHorizonDays = 1095;
    static constexpr const char* kRescheduleError =
        "Rescheduling error. Review scheduling options. They may be invalid.";

    CBaseScheduleTrigger();

    std::string GetNextRunTimeAsString() const override;
    std::string GetLastRunTimeAsString() const override;
    bool IsTriggered() override;
    void Serialize(CArchive& ar) override;

    virtual bool IsPastDue() const;
    // The base version computes no time; it only marks the trigger as changed, so subclasses that
    // override it decide the next time themselves.
    virtual void Reschedule() { SetChanged(); }
    virtual void SetNextScheduledTime(const COleDateTime& time) { m_NextScheduledTime = time; }

    COleDateTime GetNextScheduledTime() const { return m_NextScheduledTime; }
    COleDateTime GetLastScheduledTime() const { return m_LastScheduledTime; }
    void SetLastScheduledTime(const COleDateTime& time) { m_LastScheduledTime = time; }
    // These flags are stored as ints and read as booleans: nonzero means set.
    int IsRescheduleIfPastDue() const { return m_bRescheduleIfPastDue; }
    void SetRescheduleIfPastDue(int value) { m_bRescheduleIfPastDue = value; }
    int IsExecuteIfPastDue() const { return m_bExecuteIfPastDue; }
    void SetExecuteIfPastDue(int value) { m_bExecuteIfPastDue = value; }
    int IsRescheduleUntil() const { return m_bRescheduleUntil; }
    void SetRescheduleUntil(int value) { m_bRescheduleUntil = value; }
    COleDateTime GetLastTimeToSchedule() const { return m_LastTimeToSchedule; }
    void SetLastTimeToSchedule(const COleDateTime& time) { m_LastTimeToSchedule = time; }

  protected:
    // When `time` lies more than the horizon after now: disables the task,
    // logs the rescheduling error and returns false.
    bool IsScheduledTimeRangeValid(const COleDateTime& time) const;
    // The rescheduling error without the look-ahead: for settings that can
    // never give a time.
    void FailReschedule() const;

    COleDateTime m_NextScheduledTime;
    COleDateTime m_LastScheduledTime;
    // Defaults: reschedule a past-due time on, run a past-due time off, and stop-at-a-last-time
    // off.
    int m_bRescheduleIfPastDue = 1;
    int m_bExecuteIfPastDue = 0;
    int m_bRescheduleUntil = 0;
    COleDateTime m_LastTimeToSchedule;
};

class COnce : public CBaseScheduleTrigger {
    VESK_DECLARE_SERIAL(COnce)
  public:
    std::string GetFrequencyAsString() const override { return "Once"; }
    std::unique_ptr<CBaseTrigger> Clone() const override { return std::make_unique<COnce>(*this); }
    bool IsTriggered() override;
    // A one-shot trigger computes no later time: it records the pending time as the last one and
    // leaves m_NextScheduledTime as it was.
    void Reschedule() override { m_LastScheduledTime = m_NextScheduledTime; }
    void Serialize(CArchive& ar) override;
};

class CInterval : public CBaseScheduleTrigger {
    VESK_DECLARE_SERIAL(CInterval)
  public:
    // The unit m_nRandomType holds, which applies to the m_nRandomMin and m_nRandomMax bounds.
    enum RandomUnit : int { randomDays = 0, randomHours = 1, randomMinutes = 2, randomSeconds = 3 };

    CInterval() = default;
    // The arguments fill m_nDays, m_nHours, m_nMinutes, m_nSeconds and
    // m_bRescheduleFromScheduledTime, in that order.
    CInterval(int days, int hours, int minutes, int seconds, int rescheduleFromScheduledTime);

    std::string GetFrequencyAsString() const override { return "Interval"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CInterval>(*this);
    }
    void Reschedule() override;
    void Serialize(CArchive& ar) override;

    bool IsScheduledWeekDay() const;
    bool IsScheduledWithinRange() const;
    bool IsNextScheduledTimeValid() const;
    // The fixed interval in seconds.
    std::int64_t GetSpanSeconds() const;

    int IsRescheduleFromScheduledTime() const { return m_bRescheduleFromScheduledTime; }
    void SetRescheduleFromScheduledTime(int value) { m_bRescheduleFromScheduledTime = value; }
    int GetSeconds() const { return m_nSeconds; }
    void SetSeconds(int value) { m_nSeconds = value; }
    int GetMinutes() const { return m_nMinutes; }
    void SetMinutes(int value) { m_nMinutes = value; }
    int GetHours() const { return m_nHours; }
    void SetHours(int value) { m_nHours = value; }
    int GetDays() const { return m_nDays; }
    void SetDays(int value) { m_nDays = value; }
    // Index 0 Sunday to 6 Saturday; other indexes read as 0 and are ignored.
    int GetWeekDay(int day) const {
        // Out-of-range indexes are guarded here and in SetWeekDay, so a bad index neither reads
        // nor writes outside the seven-entry array.
        return day >= 0 && day < 7 ? m_WeekDay[static_cast<std::size_t>(day)] : 0;
    }
    void SetWeekDay(int day, int value) {
        if (day >= 0 && day < 7) m_WeekDay[static_cast<std::size_t>(day)] = value;
    }
    COleDateTime GetStartTime() const { return m_StartTime; }
    void SetStartTime(const COleDateTime& time) { m_StartTime = time; }
    COleDateTime GetEndTime() const { return m_EndTime; }
    void SetEndTime(const COleDateTime& time) { m_EndTime = time; }
    int IsTimeRange() const { return m_bTimeRange; }
    void SetTimeRange(int value) { m_bTimeRange = value; }
    int GetRandomType() const { return m_nRandomType; }
    void SetRandomType(int value) { m_nRandomType = value; }
    int GetRandomMin() const { return m_nRandomMin; }
    void SetRandomMin(int value) { m_nRandomMin = value; }
    int GetRandomMax() const { return m_nRandomMax; }
    void SetRandomMax(int value) { m_nRandomMax = value; }
    int IsRandom() const { return m_bRandom; }
    void SetRandom(int value) { m_bRandom = value; }

  private:
    // Moves `time` on by `span` until it is acceptable; false when the
    // rescheduling failed (the task is then disabled).
    bool Advance(COleDateTime& time, std::int64_t span, bool strictlyAfterNow);
    bool IsAcceptable(const COleDateTime& time) const;
    bool WeekDayAllows(const COleDateTime& time) const;
    bool WindowAllows(const COleDateTime& time) const;
    void RescheduleRandom();

    // Defaults: the next time is counted from the scheduled time rather than from now, with an
    // interval of exactly one day.
    int m_bRescheduleFromScheduledTime = 1;
    int m_nSeconds = 0;
    int m_nMinutes = 0;
    int m_nHours = 0;
    int m_nDays = 1;
    // All seven weekdays start enabled.
    std::array<int, 7> m_WeekDay{1, 1, 1, 1, 1, 1, 1};
    // The window defaults to 08:00 and 17:00, carried on a fixed calendar date; m_bTimeRange
    // starts at 0.
    COleDateTime m_StartTime = COleDateTime(1990, 4, 1, 8, 0, 0);
    COleDateTime m_EndTime = COleDateTime(1990, 4, 1, 17, 0, 0);
    int m_bTimeRange = 0;
    int m_nRandomType = randomDays;
    // The random interval defaults to between 1 and 10 of m_nRandomType units (days by default),
    // with m_bRandom off.
    int m_nRandomMin = 1;
    int m_nRandomMax = 10;
    int m_bRandom = 0;
};

class CDaily : public CInterval {
    VESK_DECLARE_SERIAL(CDaily)
  public:
    // A daily trigger is an interval of 1 day, 0 hours, 0 minutes and 0 seconds, rescheduled from
    // the scheduled time.
    CDaily() : CInterval(1, 0, 0, 0, 1) {}
    std::string GetFrequencyAsString() const override { return "Daily"; }
    std::unique_ptr<CBaseTrigger> Clone() const override { return std::make_unique<CDaily>(*this); }
    void Serialize(CArchive& ar) override;
};
