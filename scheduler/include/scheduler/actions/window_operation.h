#pragma once
// CWindowOperation: finds a window by title (wildcards when allowed) and
// activates, maximises, minimises, restores, hides, shows or closes it
// through the window manager.
#include "scheduler/actions/base_action.h"

class CWindowOperation : public CBaseAction {
    VESK_DECLARE_SERIAL(CWindowOperation)
  public:
    enum ActionType : int {
        kActivate = 0,
        kMaximize = 1,
        kMinimize = 2,
        kRestore = 3,
        kHide = 4,
        kUnhide = 5,
        kClose = 6
    };
    // Raw results.
    static constexpr std::uint32_t kDone = 1, kNotDone = 0;

    std::string GetTypeAsString() const override { return "Window Operation"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CWindowOperation>(*this);
    }
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    int GetActionType() const { return m_nActionType; }
    void SetActionType(int value) { m_nActionType = value; }
    const std::string& GetWindowTitle() const { return m_strWindowTitle; }
    void SetWindowTitle(const std::string& text) { m_strWindowTitle = text; }
    int IsAllowWildcards() const { return m_bAllowWildcards; }
    void SetAllowWildcards(int value) { m_bAllowWildcards = value; }
    std::uint32_t GetRawResult() const { return m_dwResult; }

  private:
    // Carries the operation out on the window; false when it failed.
    bool Apply(std::uint32_t window) const;

    int m_nActionType = kActivate;
    std::string m_strWindowTitle;
    int m_bAllowWildcards = 0;
    std::uint32_t m_dwResult = kNotRun;
};
