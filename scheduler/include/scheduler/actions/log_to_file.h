#pragma once
// CLogToFile: appends one line to a text file, with the date and time in
// front when AddDateTime is set (the stamp of the task log).
#include "scheduler/actions/base_action.h"

class CLogToFile : public CBaseAction {
    VESK_DECLARE_SERIAL(CLogToFile)
  public:
    // Raw results.
    static constexpr std::uint32_t kLogged = 1, kNotLogged = 0;

    std::string GetTypeAsString() const override { return "Log to a file"; }
    std::string GetDescription() const override { return "Log to file " + m_strFileName; }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CLogToFile>(*this);
    }
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& text) { m_strFileName = text; }
    const std::string& GetLogString() const { return m_strLogString; }
    void SetLogString(const std::string& text) { m_strLogString = text; }
    int IsAddDateTime() const { return m_bAddDateTime; }
    void SetAddDateTime(int value) { m_bAddDateTime = value; }
    std::uint32_t GetRawResult() const { return m_dwResult; }

  private:
    std::string m_strFileName;
    std::string m_strLogString;
    int m_bAddDateTime = 0;
    std::uint32_t m_dwResult = kNotRun;
};
