#pragma once
// CDelay: a wait. For a number of seconds, for a window to appear or go
// away (found by title, with wildcards when allowed), or for a program to
// start or end. A time-out ends a wait for a window or program; with
// TimeOutAction 0 it aborts the task. Every wait ends at once on an abort of
// the task and on a stop request (SIGINT/SIGTERM).
#include "scheduler/actions/base_action.h"

class CDelay : public CBaseAction {
    VESK_DECLARE_SERIAL(CDelay)
  public:
    enum DelayType : int { kSeconds = 0, kWindow = 1, kProgram = 2 };
    enum Result : std::uint32_t { kSuccess = 0, kTimedOut = 1, kFailed = 2 };
    // Longer waits and time-outs (a schedule may hold any number) are
    // taken as this long; negative ones as none.
    static constexpr int kMaxSeconds = 7 * 24 * 60 * 60;
    // How often a wait for a window or program looks.
    static constexpr int kCheckIntervalMs = 100;

    CDelay() = default;
    explicit CDelay(int delayType) : m_nDelayType(delayType) {}

    std::string GetTypeAsString() const override { return "Wait"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override { return std::make_unique<CDelay>(*this); }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;
    int IsRunning() const override { return m_bRunning.IsSet() ? 1 : 0; }

    int GetDelay() const { return m_nDelay; }
    void SetDelay(int seconds) { m_nDelay = seconds; }
    const std::string& GetWindowTitle() const { return m_strWindowTitle; }
    void SetWindowTitle(const std::string& text) { m_strWindowTitle = text; }
    const std::string& GetProgramName() const { return m_strProgramName; }
    void SetProgramName(const std::string& text) { m_strProgramName = text; }
    int GetDelayType() const { return m_nDelayType; }
    void SetDelayType(int value) { m_nDelayType = value; }
    int GetTimeOut() const { return m_nTimeOut; }
    void SetTimeOut(int seconds) { m_nTimeOut = seconds; }
    int GetTimeOutAction() const { return m_nTimeOutAction; }
    void SetTimeOutAction(int value) { m_nTimeOutAction = value; }
    int IsAllowWildcards() const { return m_bAllowWildcards; }
    void SetAllowWildcards(int value) { m_bAllowWildcards = value; }
    int IsAppear() const { return m_bAppear; }
    void SetAppear(int value) { m_bAppear = value; }

  private:
    // The stored seconds within 0..kMaxSeconds; a value outside is logged.
    int Seconds(int stored, const char* what) const;
    void WaitForSeconds();
    // Waits until `present` answers Appear; an empty `subject` (the title
    // or program) fails at once. The name is for the log.
    template <typename Present>
    void WaitUntil(const std::string& subject, const std::string& name, Present present);

    int m_nDelay = 0;
    std::string m_strWindowTitle;
    std::string m_strProgramName;
    int m_nDelayType = kSeconds;
    int m_nTimeOut = 0;
    int m_nTimeOutAction = 0;
    int m_bAllowWildcards = 0;
    int m_bAppear = 1;
    std::uint32_t m_dwResult = kNotRun;
    CRunningFlag m_bRunning;
};
