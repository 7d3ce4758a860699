/*
 * Lets a trigger's CheckTrigger run only after its check interval has passed, stamping the last
 * check time whenever a check is let through, and archives both values after the base trigger's
 * data.
 */
#include "scheduler/triggers/timed_trigger.h"

#include <cmath>

#include "scheduler/triggers/clock.h"

VESK_IMPLEMENT_BASE(CBaseTimedTrigger, CBaseTrigger, 1);

// llround gives the nearest whole second, with halves away from zero.
std::int64_t SpanSeconds(const COleDateTimeSpan& span) {
    return static_cast<std::int64_t>(
        std::llround(span.GetTotalDays() * static_cast<double>(kSecondsPerDay)));
}

bool CBaseTimedTrigger::IsTriggered() {
    return IsTimeToCheckTrigger() && CheckTrigger();
}

bool CBaseTimedTrigger::IsTimeToCheckTrigger() {
    const COleDateTime now = sched::Now();
    if (!(now > m_LastCheckTime + SpanSeconds(m_CheckInterval))) return false;
    m_LastCheckTime = now;
    return true;
}

void CBaseTimedTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
    ar.Date(m_LastCheckTime);
    ar.Span(m_CheckInterval);
}
