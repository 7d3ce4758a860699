#pragma once
// CKillProgram: ends every running process (this one excepted) whose file
// name is the file-name part of the translated name: SIGTERM first, SIGKILL
// to those still there after a grace time. The macro engine's KillProgram
// runs it too. Its raw result shows only in its texts and logs; for the
// task it always succeeds.
#include "scheduler/actions/base_action.h"

class CKillProgram : public CBaseAction {
    VESK_DECLARE_SERIAL(CKillProgram)
  public:
    // Raw results: every matching process ended, or not (none ran, or one
    // could not be ended).
    static constexpr std::uint32_t kKilled = 1, kNotKilled = 0;

    std::string GetTypeAsString() const override { return "Kill program"; }
    std::string GetDescription() const override { return "Kill the program " + m_strFileName; }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CKillProgram>(*this);
    }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& text) { m_strFileName = text; }
    std::uint32_t GetRawResult() const { return m_dwResult; }

  private:
    std::string m_strFileName;
    std::uint32_t m_dwResult = kNotRun;
};
