#pragma once
// CSystemOperation: reboots, shuts down or powers off the machine, or logs
// the user off, through logind (system_operation.h). Force lets a reboot or
// power-off be asked even when logind would not grant it as things stand.
#include "scheduler/actions/base_action.h"

class CSystemOperation : public CBaseAction {
    VESK_DECLARE_SERIAL(CSystemOperation)
  public:
    static constexpr std::uint32_t kSuccess = 0;
    // The raw result of a stored type that names no operation.
    static constexpr std::uint32_t kNoOperation = 1;

    CSystemOperation() = default;
    CSystemOperation(const CSystemOperation& other);
    CSystemOperation& operator=(const CSystemOperation& other);

    std::string GetTypeAsString() const override { return "System Operation"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CSystemOperation>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    void SetActionType(int type) { m_nActionType = type; }
    void SetForce(int force) { m_bForce = force; }
    int GetActionType() const { return m_nActionType; }
    int IsForce() const { return m_bForce; }

  private:
    int m_nActionType = 0;
    int m_bForce = 0;
    std::uint32_t m_dwResult = kNotRun;
};
