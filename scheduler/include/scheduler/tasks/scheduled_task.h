#pragma once
// CScheduledTask: a job of the system's own scheduler that starts a program.
// On Linux a job is a systemd user timer with its service, written to
// "$XDG_CONFIG_HOME/systemd/user" as "orvandel-<name>.timer" and
// "orvandel-<name>.service" and enabled through systemctl. Without a running
// systemd nothing is written and the save fails with kScheduledTaskNoService.
#include <cstdint>
#include <ctime>
#include <string>

#include "scheduler/archive/date_time.h"

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT kScheduledTaskInvalidArgument = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT kScheduledTaskExists = static_cast<HRESULT>(0x80070050);  // file exists
inline constexpr HRESULT kScheduledTaskNoService =
    static_cast<HRESULT>(0x80070032);  // not supported
inline constexpr HRESULT kScheduledTaskFailed = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kScheduledTaskNotFound = static_cast<HRESULT>(0x80070002);

enum ETaskFrequency : int {
    freqUnset = 0,
    freqOnce = 1,
    freqDaily = 2,
    freqWeekly = 3,
    freqMonthly = 4
};

class CScheduledTask {
  public:
    CScheduledTask() = default;

    void SetProgram(const std::string& program) { m_strProgram = program; }
    const std::string& GetProgram() const { return m_strProgram; }
    void SetParameters(const std::string& parameters) { m_strParameters = parameters; }
    const std::string& GetParameters() const { return m_strParameters; }
    void SetStartingDir(const std::string& dir) { m_strStartingDir = dir; }
    const std::string& GetStartingDir() const { return m_strStartingDir; }
    void SetComment(const std::string& comment) { m_strComment = comment; }
    const std::string& GetComment() const { return m_strComment; }
    void SetStartDateTime(const COleDateTime& start) { m_StartDateTime = start; }
    void SetStartDateTime(std::time_t start);
    COleDateTime GetStartDateTime() const { return m_StartDateTime; }
    // Only the date counts: the job last runs on that day.
    void SetEndDate(const COleDateTime& end) { m_EndDate = end.GetDate(); }
    void SetEndDate(std::time_t end);
    COleDateTime GetEndDate() const { return m_EndDate; }
    void SetFrequency(ETaskFrequency frequency) { m_eFrequency = frequency; }
    ETaskFrequency GetFrequency() const { return m_eFrequency; }
    void Reset();

    // Needs a name and a program; an existing job of that name is replaced,
    // or kept with kScheduledTaskExists when `failIfExists`.
    HRESULT SaveTask(const std::string& name, bool failIfExists) const;
    static HRESULT DeleteTask(const std::string& name);

    // The unit texts SaveTask writes.
    std::string BuildTimerUnit(const std::string& name) const;
    std::string BuildServiceUnit(const std::string& name) const;
    // "orvandel-<name>" with bytes a unit name cannot hold escaped as \xhh.
    static std::string UnitBaseName(const std::string& name);
    // Where the user's units live.
    static std::string UnitDirectory();
    // A systemd instance runs and systemctl is there.
    static bool IsServiceAvailable();

  private:
    std::string m_strProgram;
    std::string m_strParameters;
    std::string m_strStartingDir;
    std::string m_strComment;
    COleDateTime m_StartDateTime = COleDateTime::GetCurrentTime();
    COleDateTime m_EndDate{COleDateTime()};
    ETaskFrequency m_eFrequency = freqUnset;
};
