#pragma once
// CDisplayMessage: shows a message in a window of its own through the
// companion program veskmsg, started from the running program's directory
// as "veskmsg FILE /timeout:N /delete". The translated message goes into a
// new temporary file ("VESK" and six characters, in the temporary
// directory, readable by the user only) which veskmsg removes once it has
// read it: the action does not wait for the window, and never removes a
// file the window has still to read. Only when veskmsg cannot be started
// does the action remove the file itself.
//
// Like the other fire-and-forget actions it keeps the base GetLastResult:
// its outcome shows in its texts and the error log.
#include "scheduler/actions/base_action.h"

class CDisplayMessage : public CBaseAction {
    VESK_DECLARE_SERIAL(CDisplayMessage)
  public:
    static constexpr std::uint32_t kStarted = 0;
    static constexpr std::uint32_t kFailed = 1;
    static constexpr const char* kCompanion = "veskmsg";

    CDisplayMessage() = default;
    CDisplayMessage(const CDisplayMessage& other);
    CDisplayMessage& operator=(const CDisplayMessage& other);

    std::string GetTypeAsString() const override { return "Display Message"; }
    std::string GetDescription() const override { return "Display a message"; }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CDisplayMessage>(*this);
    }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    std::uint32_t GetRawResult() const { return m_dwResult; }
    // The veskmsg started by the last Run (it is not waited for), or -1.
    int GetStartedPid() const { return m_nStartedPid; }
    void SetMessage(const std::string& text) { m_strMessage = text; }
    void SetTimeOut(int seconds) { m_nTimeOut = seconds; }
    const std::string& GetMessage() const { return m_strMessage; }
    int GetTimeOut() const { return m_nTimeOut; }

  private:
    void Fail(const std::string& line);
    bool WriteMessageFile(std::string& path);

    std::string m_strMessage;
    int m_nTimeOut = 0;
    std::uint32_t m_dwResult = kNotRun;
    int m_nStartedPid = -1;
};
