#pragma once
// CApplicationTrigger: fires when a program's top-level window appears or
// goes away, or when that program starts or stops answering the window
// manager's ping. It stores, after the CBaseTimedTrigger layer and its
// version integer 2: ApplicationName (string), Operation (integer) and
// AllowWildcards (integer; archives of version 1 lack it and read as 0).
// Windows are looked up in the shared window watch; whether a program
// answers is asked on a thread of its own, so a hung program holds up no
// other task.
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/window_handle.h"
#include "platform/window_watch.h"
#include "scheduler/triggers/off_loop_check.h"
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
    // Looks when a check is due, or collects the answer of a ping that runs;
    // true when the condition became true.
    bool IsTriggered() override;
    // One whole check, waiting for the program's answer; the edge rule over
    // Condition: true once each time it becomes true.
    bool CheckTrigger() override;
    void CancelCheck() override { m_check.Abandon(); }
    bool IsCheckRunning() const { return m_check.IsRunning(); }
    void Serialize(CArchive& ar) override;
    // Forgets the state of the last check, so a condition that holds fires.
    void Reset() { m_nLastState = -1; }

    // The condition now, without the edge rule, with every change the X
    // server made before the call seen.
    bool Condition() const;

    const std::string& GetApplicationName() const { return m_strApplicationName; }
    void SetApplicationName(const std::string& name) { m_strApplicationName = name; }
    std::int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(std::int32_t operation) { m_nOperation = operation; }
    std::int32_t IsAllowWildcards() const { return m_bAllowWildcards; }
    void SetAllowWildcards(std::int32_t value) { m_bAllowWildcards = value; }

  private:
    bool AsksForAnswer() const {
        return m_nOperation == opResponding || m_nOperation == opNotResponding;
    }
    // The window the name finds; kNoWindow for an empty name.
    HWND FindWindow(platform::WatchRead read) const;
    // Whether the condition holds, given whether a window was found and
    // (for the answering operations) how its program answered.
    bool Holds(bool found, const sched::CheckAnswer& answer) const;
    bool Conclude(bool holds);

    std::string m_strApplicationName;
    std::int32_t m_nOperation = opRunning;
    std::int32_t m_bAllowWildcards = 0;
    int m_nLastState = -1;  // the condition at the last check; -1 before the first
    sched::OffLoopCheck m_check;
};
