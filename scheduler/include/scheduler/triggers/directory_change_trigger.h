#pragma once
// CDirectoryChangeTrigger: fires when something changes in a directory (or
// the tree under it), as the filter bits choose. It does not follow the edge
// rule: every change seen fires. A burst of changes fires once: after the
// first, it takes the changes that keep coming a millisecond apart, for at
// most kBurstMs in all, so the scheduler's loop is not held up.
//
// The change arrives as a notification, so there is nothing to evaluate
// without one: once the watch is open, a visit with no change pending is
// false at once and does not count as a check. The check interval then
// spaces the firings, not the detection: a change after a quiet interval
// fires at the next visit.
#include <cstdint>
#include <memory>
#include <string>

#include "scheduler/archive/date_time.h"
#include "scheduler/triggers/directory_watch.h"
#include "scheduler/triggers/timed_trigger.h"

class CDirectoryChangeTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CDirectoryChangeTrigger)
  public:
    // The filter bits of the stored NotifyFilter.
    enum NotifyFilter : std::uint32_t {
        notifyFileName = 0x1,
        notifyDirName = 0x2,
        notifyAttributes = 0x4,
        notifySize = 0x8,
        notifyLastWrite = 0x10,
        notifySecurity = 0x100,
    };
    static constexpr int kBurstMs = 1000;
    static constexpr int kBurstStepMs = 1;

    CDirectoryChangeTrigger() = default;
    CDirectoryChangeTrigger(const CDirectoryChangeTrigger& other);
    CDirectoryChangeTrigger& operator=(const CDirectoryChangeTrigger& other);
    ~CDirectoryChangeTrigger() override = default;

    std::string GetFrequencyAsString() const override { return "Directory"; }
    std::string GetNextRunTimeAsString() const override { return "Directory change"; }
    std::string GetLastRunTimeAsString() const override;
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CDirectoryChangeTrigger>(*this);
    }
    bool IsTriggered() override;
    bool CheckTrigger() override;
    // Drops the watch; the next check opens it again.
    void Reset();
    void Serialize(CArchive& ar) override;

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) {
        m_strPathName = path;
        Reset();
    }
    std::int32_t IsWatchSubtree() const { return m_bWatchSubtree; }
    void SetWatchSubtree(std::int32_t value) {
        m_bWatchSubtree = value;
        Reset();
    }
    std::uint32_t GetNotifyFilter() const { return m_dwNotifyFilter; }
    void SetNotifyFilter(std::uint32_t filter) {
        m_dwNotifyFilter = filter;
        Reset();
    }
    bool IsNotifyChangeFileName() const { return (m_dwNotifyFilter & notifyFileName) != 0; }
    bool IsNotifyChangeDirName() const { return (m_dwNotifyFilter & notifyDirName) != 0; }
    bool IsNotifyChangeAttributes() const { return (m_dwNotifyFilter & notifyAttributes) != 0; }
    bool IsNotifyChangeSize() const { return (m_dwNotifyFilter & notifySize) != 0; }
    bool IsNotifyChangeLastWrite() const { return (m_dwNotifyFilter & notifyLastWrite) != 0; }
    bool IsNotifyChangeSecurity() const { return (m_dwNotifyFilter & notifySecurity) != 0; }
    COleDateTime GetLastChange() const { return m_LastChange; }

    // The inotify events that the filter bits stand for.
    static std::uint32_t InotifyEvents(std::uint32_t filter);

  private:
    COleDateTime m_LastChange = NeverDateTime();
    std::string m_strPathName;
    std::int32_t m_bWatchSubtree = 0;
    std::uint32_t m_dwNotifyFilter = 0;
    // Opened at the first visit, kept until Reset; copies open their own.
    // Opens the watch when it is not open; false when it cannot be.
    bool EnsureWatch();

    std::unique_ptr<sched::DirectoryWatch> m_pWatch;
    // The first visit opens the watch whatever the interval, so that no
    // change before the first check is lost; a failure is tried again at
    // the checks.
    bool m_bFirstOpenTried = false;
};
