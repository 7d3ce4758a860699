#include "scheduler/triggers/event_triggers.h"

#include <mutex>
#include <utility>

#include "scheduler/tasks/scheduler.h"

VESK_IMPLEMENT_SERIAL(CIdleTrigger, CBaseTrigger, 1);
VESK_IMPLEMENT_SERIAL(CStartupTrigger, CBaseTrigger, 1);

namespace sched {
namespace {

std::mutex g_idleLock;
IdleFunction g_idleSource;

bool ReadIdleTicks(std::uint32_t& lastInput, std::uint32_t& now) {
    IdleFunction source;
    {
        std::lock_guard<std::mutex> guard(g_idleLock);
        source = g_idleSource;
    }
    return source && source(lastInput, now);
}

}  // namespace

ScopedIdleSource::ScopedIdleSource(IdleFunction source) {
    std::lock_guard<std::mutex> guard(g_idleLock);
    m_previous = std::exchange(g_idleSource, std::move(source));
}

ScopedIdleSource::~ScopedIdleSource() {
    std::lock_guard<std::mutex> guard(g_idleLock);
    g_idleSource = std::move(m_previous);
}

}  // namespace sched

// ---------------------------------------------------------------- idle

bool CIdleTrigger::IsTriggered() {
    std::uint32_t lastInput = 0;
    std::uint32_t now = 0;
    if (!sched::ReadIdleTicks(lastInput, now)) return false;
    const std::uint32_t idleSeconds = (now - lastInput) / 1000;
    if (m_nIdleSeconds < 0 || idleSeconds < static_cast<std::uint32_t>(m_nIdleSeconds))
        return false;
    if (m_bNoted && m_dwNotedInput == lastInput) return false;
    m_bNoted = true;
    m_dwNotedInput = lastInput;
    return true;
}

void CIdleTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nIdleSeconds);
}

// ---------------------------------------------------------------- startup

bool CStartupTrigger::IsTriggered() {
    const CTask* task = GetTask();
    if (task == nullptr) {
        LogError("Invalid task pointer in startup trigger");
        return false;
    }
    const CScheduler* scheduler = task->GetScheduler();
    if (scheduler == nullptr) {
        LogError("Invalid scheduler pointer in startup trigger");
        return false;
    }
    return scheduler->IsStartup() != 0;
}

void CStartupTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
}
