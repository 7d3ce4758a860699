#pragma once
// CBaseTimedTrigger: the base of the polled event triggers. It evaluates its
// condition (CheckTrigger) at most once per CheckInterval.
#include "common/date_time_span.h"
#include "scheduler/triggers/base_trigger.h"

class CBaseTimedTrigger : public CBaseTrigger {
    VESK_DECLARE_SERIAL(CBaseTimedTrigger)
  public:
    CBaseTimedTrigger() = default;

    bool IsTriggered() override;
    void Serialize(CArchive& ar) override;

    // The concrete condition of an event trigger.
    virtual bool CheckTrigger() = 0;
    // True when CheckInterval has passed since the last check; then notes now.
    virtual bool IsTimeToCheckTrigger();

    COleDateTimeSpan GetCheckInterval() const { return m_CheckInterval; }
    void SetCheckInterval(const COleDateTimeSpan& span) { m_CheckInterval = span; }
    COleDateTime GetLastCheckTime() const { return m_LastCheckTime; }

  private:
    COleDateTime m_LastCheckTime = NeverDateTime();
    COleDateTimeSpan m_CheckInterval{0, 0, 0, 30};
};

// A span as whole seconds (rounded), the form the scheduler computes with.
std::int64_t SpanSeconds(const COleDateTimeSpan& span);
