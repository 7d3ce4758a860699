#pragma once
// CServiceTrigger: fires when a systemd service starts running (Operation
// 0) or stops (1), by the edge rule. Stored after the CBaseTimedTrigger
// layer and its version integer: ServiceName, MachineName, Operation and,
// from schema 2, ServiceDisplayName. systemd is asked on a thread of its
// own; the loop only collects the answer.
#include <cstdint>
#include <string>

#include "scheduler/triggers/off_loop_check.h"
#include "scheduler/triggers/timed_trigger.h"

class CServiceTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CServiceTrigger)
  public:
    enum Operation : std::int32_t { kRunning = 0, kNotRunning = 1 };

    std::string GetFrequencyAsString() const override { return "Service"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CServiceTrigger>(*this);
    }
    // Starts a check when one is due; true when a finished check fires.
    bool IsTriggered() override;
    // One whole check, waiting for systemd's answer.
    bool CheckTrigger() override;
    void CancelCheck() override { m_check.Abandon(); }
    bool IsCheckRunning() const { return m_check.IsRunning(); }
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
    // The question for the worker, with the names translated now; false
    // when the answer is known without asking (`fires` then holds it).
    bool PrepareCheck(sched::OffLoopCheck::Work& work, bool& fires);
    bool Conclude(const sched::CheckAnswer& answer);

    std::string m_strServiceName;
    std::string m_strMachineName;
    std::int32_t m_nOperation = kRunning;
    std::string m_strServiceDisplayName;
    int m_nLastState = -1;  // the condition at the last check; -1 before the first
    sched::OffLoopCheck m_check;
};
