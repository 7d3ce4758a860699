#pragma once
// CProcessTrigger: fires when a program of the given name starts running (0)
// or stops running (1), as the process manager sees it.
#include <cstdint>
#include <string>

#include "scheduler/triggers/timed_trigger.h"

class CProcessTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CProcessTrigger)
  public:
    enum Operation : std::int32_t { opRunning = 0, opNotRunning = 1 };

    std::string GetFrequencyAsString() const override { return "Process"; }
    std::string GetNextRunTimeAsString() const override;
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CProcessTrigger>(*this);
    }
    // The edge rule over "a matching process runs" (or does not).
    bool CheckTrigger() override;
    void Serialize(CArchive& ar) override;

    const std::string& GetApplicationName() const { return m_strApplicationName; }
    void SetApplicationName(const std::string& name) { m_strApplicationName = name; }
    std::int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(std::int32_t operation) { m_nOperation = operation; }

  private:
    std::string m_strApplicationName;
    std::int32_t m_nOperation = opRunning;
    int m_nLastState = -1;  // the condition at the last check; -1 before the first
};
