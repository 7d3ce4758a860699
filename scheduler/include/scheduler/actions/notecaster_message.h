#pragma once
// CNotecasterMessage: sends a message to the message peer (veskmsg) on a
// computer, as one UDP datagram (common/notecaster_link.h: the markup, the
// port setting). Like the other fire-and-forget actions it keeps the base
// GetLastResult (always success for the task); its own result shows in its
// texts and the error log.
#include "scheduler/actions/base_action.h"

class CNotecasterMessage : public CBaseAction {
    VESK_DECLARE_SERIAL(CNotecasterMessage)
  public:
    static constexpr std::uint32_t kSent = 0;
    static constexpr std::uint32_t kSendFailed = 1;

    CNotecasterMessage() = default;
    CNotecasterMessage(const CNotecasterMessage& other);
    CNotecasterMessage& operator=(const CNotecasterMessage& other);

    std::string GetTypeAsString() const override { return "Notecaster Message"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CNotecasterMessage>(*this);
    }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    // The outcome of the last Run: kSent, kSendFailed, or kNotRun.
    std::uint32_t GetRawResult() const { return m_dwResult; }
    // Why the last Run failed.
    const std::string& GetProblem() const { return m_strProblem; }

    void SetComputer(const std::string& text) { m_strComputer = text; }
    void SetMessage(const std::string& text) { m_strMessage = text; }
    const std::string& GetComputer() const { return m_strComputer; }
    const std::string& GetMessage() const { return m_strMessage; }

  private:
    std::string m_strComputer;
    std::string m_strMessage;
    std::uint32_t m_dwResult = kNotRun;
    std::string m_strProblem;
};
