#pragma once
// CServiceTrigger: fires when a systemd service starts running (Operation
// 0) or stops (1), by the edge rule. Stored after the CBaseTimedTrigger
// layer and its version integer: ServiceName, MachineName, Operation and,
// from schema 2, ServiceDisplayName. The state comes from the process's
// watch on systemd's signals (sysbus::UnitWatch): a check costs no bus
// round trip, and only the first one for a unit waits for systemd's answer,
// which the loop collects on a later visit.
#include <cstdint>
#include <string>

#include "common/unit_watch.h"
#include "scheduler/triggers/timed_trigger.h"

class CServiceTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CServiceTrigger)
  public:
    enum Operation : std::int32_t { kRunning = 0, kNotRunning = 1 };

    std::string GetFrequencyAsString() const override { return "Service"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CServiceTrigger>(*this);
    }
    // Checks when a check is due, or the unit's first answer has come.
    bool IsTriggered() override;
    // One whole check, waiting for a first answer from systemd.
    bool CheckTrigger() override;
    void CancelCheck() override { m_bWaiting = false; }
    // True while the unit's first answer from systemd is awaited.
    bool IsCheckRunning() const { return m_bWaiting; }
    void Serialize(CArchive& ar) override;

    const std::string& GetServiceName() const { return m_strServiceName; }
    void SetServiceName(const std::string& name) { m_strServiceName = name; }
    const std::string& GetMachineName() const { return m_strMachineName; }
    void SetMachineName(const std::string& name) { m_strMachineName = name; }
    std::int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(std::int32_t operation) { m_nOperation = operation; }
    const std::string& GetServiceDisplayName() const { return m_strServiceDisplayName; }
    void SetServiceDisplayName(const std::string& name) { m_strServiceDisplayName = name; }

  private:
    // The unit the translated names mean; false when the answer is known
    // without asking (`fires` then holds it).
    bool UnitToWatch(std::string& unit, bool& fires);
    bool Answer(const sysbus::UnitLook& look);
    bool Conclude(const sysbus::UnitLook& look);

    std::string m_strServiceName;
    std::string m_strMachineName;
    std::int32_t m_nOperation = kRunning;
    std::string m_strServiceDisplayName;
    int m_nLastState = -1;             // the condition at the last check; -1 before the first
    std::uint64_t m_nLastChanges = 0;  // the unit's change count at the last check
    bool m_bWaiting = false;
};
