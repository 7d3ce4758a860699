#pragma once
// CApplicationTrigger: fires when a program's top-level window appears or
// goes away, or when that program starts or stops answering the window
// manager's ping. It stores, after the CBaseTimedTrigger layer and its
// version integer 2: ApplicationName (string), Operation (integer) and
// AllowWildcards (integer; archives of version 1 lack it and read as 0).
#include <chrono>
#include <cstdint>
#include <string>

#include "scheduler/triggers/timed_trigger.h"

class CApplicationTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CApplicationTrigger)
  public:
    enum Operation : std::int32_t {
        opRunning = 0,
        opNotRunning = 1,
        opResponding = 2,
        opNotResponding = 3,
    };
    // How long a program may take to answer before it counts as not
    // responding.
    static constexpr std::chrono::milliseconds kAnswerLimit{5000};

    std::string GetFrequencyAsString() const override { return "Application"; }
    std::string GetNextRunTimeAsString() const override;
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CApplicationTrigger>(*this);
    }
    // The edge rule over Condition: true once each time it becomes true.
    bool CheckTrigger() override;
    void Serialize(CArchive& ar) override;
    // Forgets the state of the last check, so a condition that holds fires.
    void Reset() { m_nLastState = -1; }

    // The condition now, without the edge rule.
    bool Condition() const;

    const std::string& GetApplicationName() const { return m_strApplicationName; }
    void SetApplicationName(const std::string& name) { m_strApplicationName = name; }
    std::int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(std::int32_t operation) { m_nOperation = operation; }
    std::int32_t IsAllowWildcards() const { return m_bAllowWildcards; }
    void SetAllowWildcards(std::int32_t value) { m_bAllowWildcards = value; }

  private:
    std::string m_strApplicationName;
    std::int32_t m_nOperation = opRunning;
    std::int32_t m_bAllowWildcards = 0;
    int m_nLastState = -1;  // the condition at the last check; -1 before the first
};
