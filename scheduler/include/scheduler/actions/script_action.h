#pragma once
// CScriptAction: holds a VBScript text. No script host for that language
// exists here, so Run runs nothing: it logs why and keeps that as its
// result text. Like the other fire-and-forget actions it keeps the base
// GetLastResult, so the task goes on.
#include "scheduler/actions/base_action.h"

class CScriptAction : public CBaseAction {
    VESK_DECLARE_SERIAL(CScriptAction)
  public:
    static constexpr std::uint32_t kNotRunnable = 1;
    static constexpr const char* kNoScriptHost =
        "[COM] Error 0x80040154: no VBScript host exists on this system; the script was not run";

    CScriptAction() = default;
    CScriptAction(const CScriptAction& other);
    CScriptAction& operator=(const CScriptAction& other);

    std::string GetTypeAsString() const override { return "Script"; }
    std::string GetDescription() const override { return "Run a script"; }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CScriptAction>(*this);
    }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    std::uint32_t GetRawResult() const { return m_dwResult; }
    void SetScript(const std::string& text) { m_strScript = text; }
    const std::string& GetScript() const { return m_strScript; }

  private:
    std::string m_strScript;
    std::uint32_t m_dwResult = kNotRun;
};
