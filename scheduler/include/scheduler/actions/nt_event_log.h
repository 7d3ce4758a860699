#pragma once
// CNTEventLog: logs an event (text, source, severity, category, event id)
// on this machine's system log: the journal, with the source, severity,
// category and id as fields, or syslog where journald does not run. The
// severity is the stored event type: 0 success, 1 error, 2 warning,
// 4 information, 8 audit success, 16 audit failure. Event logs of other
// computers cannot be reached from here.
#include "scheduler/actions/base_action.h"

class CNTEventLog : public CBaseAction {
    VESK_DECLARE_SERIAL(CNTEventLog)
  public:
    static constexpr std::uint32_t kSuccess = 1;
    static constexpr std::uint32_t kFailure = 0;

    CNTEventLog() = default;
    CNTEventLog(const CNTEventLog& other);
    CNTEventLog& operator=(const CNTEventLog& other);

    std::string GetTypeAsString() const override { return "Log to an NT event log"; }
    std::string GetDescription() const override {
        return "Log to NT event log " + m_strSource + " on " + m_strServer;
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CNTEventLog>(*this);
    }
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    std::uint32_t GetRawResult() const { return m_dwResult; }
    void SetServer(const std::string& text) { m_strServer = text; }
    void SetSource(const std::string& text) { m_strSource = text; }
    void SetSeverity(std::uint16_t value) { m_wSeverity = value; }
    void SetCategoryId(std::uint16_t value) { m_wCategoryId = value; }
    void SetLogString(const std::string& text) { m_strLogString = text; }
    void SetEventId(std::uint32_t value) { m_dwEventId = value; }
    const std::string& GetServer() const { return m_strServer; }
    const std::string& GetSource() const { return m_strSource; }
    std::uint16_t GetSeverity() const { return m_wSeverity; }
    std::uint16_t GetCategoryId() const { return m_wCategoryId; }
    const std::string& GetLogString() const { return m_strLogString; }
    std::uint32_t GetEventId() const { return m_dwEventId; }

  private:
    void CopyFields(const CNTEventLog& other);
    void Fail(const std::string& server, const std::string& source, const std::string& why);

    std::string m_strServer;
    std::string m_strSource;
    std::uint16_t m_wSeverity = 0;
    std::uint16_t m_wCategoryId = 0;
    std::string m_strLogString;
    std::uint32_t m_dwEventId = 0;
    std::uint32_t m_dwResult = kNotRun;
};
