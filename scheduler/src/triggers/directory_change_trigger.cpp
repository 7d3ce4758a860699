/*
 * Fires a task when a watched directory changes. It uses a sched::DirectoryWatch opened lazily
 * from the translated path, with the notify filter mapped onto inotify events. IsTriggered opens
 * the watch once and peeks for a change before deferring to the timed base. CheckTrigger takes the
 * change, swallows a burst of follow-ups and records the time. Reset drops the watch so the next
 * check reopens it, and it runs after assignment and after loading, since the path or filter may
 * then differ.
 */
#include "scheduler/triggers/directory_change_trigger.h"

#include <sys/inotify.h>

#include <chrono>
#include <thread>

#include "common/drive_map.h"
#include "scheduler/triggers/clock.h"

VESK_IMPLEMENT_SERIAL(CDirectoryChangeTrigger, CBaseTimedTrigger, 1);

namespace {

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWriteEvents = IN_MODIFY | IN_CLOSE_WRITE;

}  // namespace

CDirectoryChangeTrigger::CDirectoryChangeTrigger(const CDirectoryChangeTrigger& other)
    : CBaseTimedTrigger(other),
      m_LastChange(other.m_LastChange),
      m_strPathName(other.m_strPathName),
      m_bWatchSubtree(other.m_bWatchSubtree),
      m_dwNotifyFilter(other.m_dwNotifyFilter) {}

CDirectoryChangeTrigger& CDirectoryChangeTrigger::operator=(const CDirectoryChangeTrigger& other) {
    if (this == &other) return *this;
    CBaseTimedTrigger::operator=(other);
    m_LastChange = other.m_LastChange;
    m_strPathName = other.m_strPathName;
    m_bWatchSubtree = other.m_bWatchSubtree;
    m_dwNotifyFilter = other.m_dwNotifyFilter;
    Reset();
    return *this;
}

// For example, notifyFileName | notifySize gives kNameEvents | kWriteEvents. A filter with none of
// the six bits gives 0, which EnsureWatch treats as nothing to watch.
std::uint32_t CDirectoryChangeTrigger::InotifyEvents(std::uint32_t filter) {
    // inotify does not tell file from directory names in its mask; either
    // bit watches both kinds of entry.
    std::uint32_t events = 0;
    if ((filter & (notifyFileName | notifyDirName)) != 0) events |= kNameEvents;
    if ((filter & (notifyAttributes | notifySecurity)) != 0) events |= IN_ATTRIB;
    if ((filter & (notifySize | notifyLastWrite)) != 0) events |= kWriteEvents;
    return events;
}

std::string CDirectoryChangeTrigger::GetLastRunTimeAsString() const {
    if (m_LastChange == NeverDateTime()) return "Never";
    return m_LastChange.Format("%m/%d/%Y %I:%M:%S %p");
}

void CDirectoryChangeTrigger::Reset() {
    m_bFirstOpenTried = false;
    if (!m_pWatch) return;
    if (!m_pWatch->Close()) LogError("Error closing change notification handle");
    m_pWatch.reset();
}

// The watch is kept only after a successful Open, so a missing directory or unmappable path is
// tried again on the next call.
bool CDirectoryChangeTrigger::EnsureWatch() {
    if (m_pWatch) return true;
    const std::uint32_t events = InotifyEvents(m_dwNotifyFilter);
    const std::string path = TranslateString(m_strPathName, false);
    if (path.empty() || events == 0) return false;
    const std::optional<std::string> native = NativePath(path);
    auto watch = std::make_unique<sched::DirectoryWatch>();
    if (!native || !watch->Open(*native, m_bWatchSubtree != 0, events)) return false;
    m_pWatch = std::move(watch);
    return true;
}

bool CDirectoryChangeTrigger::IsTriggered() {
    if (!m_bFirstOpenTried) {
        m_bFirstOpenTried = true;
        EnsureWatch();
    }
    // Without a watch (opening failed), the base trigger's timing still runs, so CheckTrigger
    // keeps retrying EnsureWatch at each check.
    if (m_pWatch && !m_pWatch->HasChange()) return false;
    return CBaseTimedTrigger::IsTriggered();
}

bool CDirectoryChangeTrigger::CheckTrigger() {
    if (!EnsureWatch() || !m_pWatch->TakeChange()) return false;
    // A burst (a copy, an unpacked archive) fires once: take the changes
    // that follow each other closely, within kBurstMs in all.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBurstMs);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kBurstStepMs));
        if (!m_pWatch->TakeChange()) break;
    }
    // Stamped after the burst wait, so the recorded time can be up to about kBurstMs after the
    // first change.
    m_LastChange = sched::Now();
    return true;
}

void CDirectoryChangeTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.Date(m_LastChange);
    ar.String(m_strPathName);
    ar.Int(m_bWatchSubtree);
    ar.UInt(m_dwNotifyFilter);
    if (ar.IsLoading()) Reset();
}
