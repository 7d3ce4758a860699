#pragma once
// The event triggers whose stored layout the schedule format leaves open,
// with the layout chosen here (golden files in the tests pin it):
//
// - CIdleTrigger and CStartupTrigger write, like every derived trigger, the
//   class record of CBaseTrigger and its data (integer 1) before their own
//   version integer 1; the idle trigger then stores IdleSeconds (integer).
// - CExitCodeTrigger stores, after the CBaseTimedTrigger layer and its
//   version integer 1: Operator, ExitCode, RequireToggle (integers) and its
//   program as an archived object (WriteObject): the class record of
//   CRunProgram (or a class derived from it) and its data. The program is
//   always there; a null object is refused when reading.
// - The exit-code trigger's Operator 1 means "exit code greater than" and 2
//   "less than", in the check and in its texts alike.
#include <chrono>
#include <cstdint>
#include <functional>

#include "scheduler/actions/run_program.h"
#include "scheduler/triggers/timed_trigger.h"

namespace sched {

// The tick count (milliseconds) of the last user input and of now; false
// when the display cannot tell.
using IdleFunction = std::function<bool(std::uint32_t& lastInputTick, std::uint32_t& nowTick)>;

// Installs the source of idle time for the object's lifetime (a test);
// without one the idle trigger asks the X display's screen-saver extension.
class ScopedIdleSource {
  public:
    explicit ScopedIdleSource(IdleFunction source);
    ~ScopedIdleSource();
    ScopedIdleSource(const ScopedIdleSource&) = delete;
    ScopedIdleSource& operator=(const ScopedIdleSource&) = delete;

  private:
    IdleFunction m_previous;
};

}  // namespace sched

class CIdleTrigger : public CBaseTrigger {
    VESK_DECLARE_SERIAL(CIdleTrigger)
  public:
    std::string GetFrequencyAsString() const override { return "Idle Time"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CIdleTrigger>(*this);
    }
    // Fires once per idle period of at least IdleSeconds. An idle time that
    // cannot be read (no display) is logged once and does not fire.
    bool IsTriggered() override;
    void Serialize(CArchive& ar) override;
    // Forgets the input time noted at the last firing.
    void Reset() { m_bNoted = false; }

    std::int32_t GetIdleSeconds() const { return m_nIdleSeconds; }
    void SetIdleSeconds(std::int32_t seconds) { m_nIdleSeconds = seconds; }

  private:
    std::int32_t m_nIdleSeconds = 600;
    bool m_bNoted = false;
    std::uint32_t m_dwNotedInput = 0;
    bool m_bReadFailureLogged = false;
};

class CStartupTrigger : public CBaseTrigger {
    VESK_DECLARE_SERIAL(CStartupTrigger)
  public:
    std::string GetFrequencyAsString() const override { return "Startup"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CStartupTrigger>(*this);
    }
    // True while the scheduler makes its first pass over the tasks.
    bool IsTriggered() override;
    void Serialize(CArchive& ar) override;
};

// The exit-code trigger's check program runs beside the scheduler's loop:
// IsTriggered starts it once per CheckInterval and looks, without waiting,
// whether it has ended on each later visit. A check that outlasts the
// task's completion time-out (CTask::CompleteTimeoutMs) is killed and
// counts as a condition that does not hold; stopping the loop, an abort or
// the trigger's end kill a check that still runs (CancelCheck).
class CExitCodeTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CExitCodeTrigger)
  public:
    enum Operator : std::int32_t { opEqual = 0, opGreaterThan = 1, opLessThan = 2 };

    CExitCodeTrigger();
    ~CExitCodeTrigger() override;
    std::string GetFrequencyAsString() const override { return "Exit Code"; }
    std::string GetNextRunTimeAsString() const override;
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CExitCodeTrigger>(*this);
    }
    // Starts a check when one is due, and true when a check that has ended
    // fires; never waits for the program.
    bool IsTriggered() override;
    // One whole check: runs the program, waits for it (up to the time-out,
    // an abort of the task or a stop request), and compares its exit code
    // (unsigned).
    bool CheckTrigger() override;
    // Kills and reaps a check program that still runs.
    void CancelCheck() override;
    bool IsCheckRunning() const { return m_bCheckRunning; }
    void Serialize(CArchive& ar) override;

    std::int32_t GetOperator() const { return m_nOperator; }
    void SetOperator(std::int32_t op) { m_nOperator = op; }
    std::uint32_t GetExitCode() const { return m_dwExitCode; }
    void SetExitCode(std::uint32_t code) { m_dwExitCode = code; }
    std::int32_t IsRequireToggle() const { return m_bRequireToggle; }
    void SetRequireToggle(std::int32_t value) { m_bRequireToggle = value; }
    const CRunProgram& GetProgram() const { return *m_pProgram; }
    // Keeps a copy of `program` (a CRunProgram or a class derived from it).
    void SetProgram(const CRunProgram& program);

    CExitCodeTrigger(const CExitCodeTrigger& other);
    CExitCodeTrigger& operator=(const CExitCodeTrigger& other);

  private:
    enum class Start { nothing, failed, started };
    Start StartCheck();
    // StartCheck for a caller that then waits: false when there is nothing
    // to wait for, `fires` then holding the answer already known.
    bool BeginCheck(bool& fires);
    // True when the running check has ended (or ran out of time and was
    // killed) within `waitMs`; `fires` is then the outcome.
    bool PollCheck(int waitMs, bool& fires);
    // The comparison and the edge rule, once the program ended (or could
    // not start: `ran` false).
    bool Conclude(bool ran);

    std::int32_t m_nOperator = opEqual;
    std::uint32_t m_dwExitCode = 0;
    std::int32_t m_bRequireToggle = 1;
    std::unique_ptr<CRunProgram> m_pProgram;
    int m_nLastState = -1;  // the condition at the last check; -1 before the first
    // A check program runs; it started at m_checkStart and may take
    // m_nCheckLimitMs. Copies have none.
    bool m_bCheckRunning = false;
    std::chrono::steady_clock::time_point m_checkStart;
    int m_nCheckLimitMs = 0;
};
