#include "scheduler/triggers/event_triggers.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/desktop_facts.h"
#include "scheduler/tasks/scheduler.h"

VESK_IMPLEMENT_SERIAL(CIdleTrigger, CBaseTrigger, 1);
VESK_IMPLEMENT_SERIAL(CStartupTrigger, CBaseTrigger, 1);

namespace sched {
namespace {

// The server's and our clock both count milliseconds but tick apart; inputs
// closer together than this count as one.
constexpr std::int64_t kClockSlackMs = 50;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The display's idle time as the tick counts of the last input and of now.
// The server tells only how long ago the last input was, so the input lies
// between (request sent - idle) and (reply read - idle); a reading whose
// earliest time lies after the latest of the noted input is new input. The
// tick of an idle period's input thus stays the same however long the round
// trips take, and the trigger fires once per period.
class DisplayIdleClock {
  public:
    bool Read(std::uint32_t& lastInput, std::uint32_t& now, std::string& reason) {
        // Held across the round trip: readings are taken in turn.
        std::lock_guard<std::mutex> guard(m_mutex);
        const std::int64_t sent = SteadyMs();
        const std::optional<std::uint64_t> idle = platform::UserIdleTime(reason);
        const std::int64_t read = SteadyMs();
        if (!idle) return false;
        const auto idleMs = static_cast<std::int64_t>(*idle);
        const std::int64_t earliest = sent - idleMs;
        const std::int64_t latest = read - idleMs;
        if (!m_bKnown || earliest > m_nLatestInput + kClockSlackMs) {
            m_bKnown = true;
            m_nInputTick = earliest;
            m_nLatestInput = latest;
        }
        m_nLatestInput = std::min(m_nLatestInput, latest);
        // Tick counts wrap as the platform's do.
        lastInput = static_cast<std::uint32_t>(m_nInputTick);
        now = static_cast<std::uint32_t>(m_nInputTick + idleMs);
        return true;
    }

  private:
    std::mutex m_mutex;
    bool m_bKnown = false;
    std::int64_t m_nInputTick = 0;    // the input of this idle period, as first seen
    std::int64_t m_nLatestInput = 0;  // the latest that input can have been
};

std::mutex g_idleLock;
IdleFunction g_idleSource;

// From the installed source, else from the display; false with the reason
// when neither can tell.
bool ReadIdleTicks(std::uint32_t& lastInput, std::uint32_t& now, std::string& reason) {
    IdleFunction source;
    {
        std::lock_guard<std::mutex> guard(g_idleLock);
        source = g_idleSource;
    }
    if (!source) {
        static DisplayIdleClock display;
        return display.Read(lastInput, now, reason);
    }
    if (source(lastInput, now)) return true;
    reason = "the source of idle time could not tell";
    return false;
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
    std::string reason;
    if (!sched::ReadIdleTicks(lastInput, now, reason)) {
        // Once until the idle time can be read again, not at every visit.
        if (!m_bReadFailureLogged) LogError("Error reading the idle time: " + reason);
        m_bReadFailureLogged = true;
        return false;
    }
    m_bReadFailureLogged = false;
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
