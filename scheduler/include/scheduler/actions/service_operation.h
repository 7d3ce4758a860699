#pragma once
// CServiceOperation: starts, stops, pauses or continues a service of this
// machine through systemd on the system bus. A service name without a unit
// type means a ".service" unit. Pause and continue are systemd's freeze and
// thaw of the unit's processes; a systemd without them gives a clear error.
// Services of other computers cannot be reached from here.
#include "scheduler/actions/base_action.h"

class CServiceOperation : public CBaseAction {
    VESK_DECLARE_SERIAL(CServiceOperation)
  public:
    enum Operation : int { kStart = 0, kStop = 1, kPause = 2, kContinue = 3 };
    static constexpr std::uint32_t kSuccess = 0;

    CServiceOperation() = default;
    CServiceOperation(const CServiceOperation& other);
    CServiceOperation& operator=(const CServiceOperation& other);

    std::string GetTypeAsString() const override { return "Service Operation"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CServiceOperation>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    // Why the last Run failed (the text of its log line).
    const std::string& GetProblem() const { return m_strProblem; }

    void SetServiceName(const std::string& text) { m_strServiceName = text; }
    void SetMachineName(const std::string& text) { m_strMachineName = text; }
    void SetOperation(int operation) { m_nOperation = operation; }
    void SetServiceDisplayName(const std::string& text) { m_strServiceDisplayName = text; }
    const std::string& GetServiceName() const { return m_strServiceName; }
    const std::string& GetMachineName() const { return m_strMachineName; }
    int GetOperation() const { return m_nOperation; }
    const std::string& GetServiceDisplayName() const { return m_strServiceDisplayName; }

  private:
    void CopyFields(const CServiceOperation& other);
    void Fail(std::uint32_t code, const std::string& problem);

    std::string m_strServiceName;
    std::string m_strMachineName;
    int m_nOperation = kStart;
    std::string m_strServiceDisplayName;
    std::uint32_t m_dwResult = kNotRun;
    std::string m_strProblem;
};
