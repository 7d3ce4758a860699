#pragma once
// CSendKeys: after InitialDelay milliseconds, types keys into the window
// that has the keyboard focus, unit by unit through the common library's
// StuffOneKey (send_keys.h), pausing "KeyDelay" (section "System") between
// units. From a file, each line of the file is typed in turn (the line ends
// themselves are not typed). Caps Lock is off while keys are typed and
// restored afterwards; the task's abort and a stop request end the typing
// at the next unit.
#include "scheduler/actions/base_action.h"

class CSendKeys : public CBaseAction {
    VESK_DECLARE_SERIAL(CSendKeys)
  public:
    static constexpr std::uint32_t kSuccess = 1;
    static constexpr std::uint32_t kFailure = 0;

    CSendKeys() = default;
    CSendKeys(const CSendKeys& other);
    CSendKeys& operator=(const CSendKeys& other);

    std::string GetTypeAsString() const override { return "Send Keys"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CSendKeys>(*this);
    }
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    std::uint32_t GetRawResult() const { return m_dwResult; }
    void SetKeysToSend(const std::string& text) { m_strKeysToSend = text; }
    void SetFileName(const std::string& text) { m_strFileName = text; }
    void SetSendKeysFromFile(int fromFile) { m_bSendKeysFromFile = fromFile; }
    void SetInitialDelay(int ms) { m_nInitialDelay = ms; }
    const std::string& GetKeysToSend() const { return m_strKeysToSend; }
    const std::string& GetFileName() const { return m_strFileName; }
    int IsSendKeysFromFile() const { return m_bSendKeysFromFile; }
    int GetInitialDelay() const { return m_nInitialDelay; }

  private:
    void CopyFields(const CSendKeys& other);
    void Fail(const std::string& problem);
    bool ReadLines(std::vector<std::string>& lines);
    // Types one text; false when the action was ended first.
    bool Type(const std::string& keys, unsigned int keyDelay);

    std::string m_strKeysToSend;
    std::string m_strFileName;
    int m_bSendKeysFromFile = 0;
    int m_nInitialDelay = 0;
    std::uint32_t m_dwResult = kNotRun;
};
