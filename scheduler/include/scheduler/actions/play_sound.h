#pragma once
// CPlaySound: plays a WAV file to its end on the default sound device, as
// the macro engine's PlaySound does; without a file name it rings the
// display's bell. The task's abort and a stop request end the playing.
#include "scheduler/actions/base_action.h"

class CPlaySound : public CBaseAction {
    VESK_DECLARE_SERIAL(CPlaySound)
  public:
    enum Result : std::uint32_t { kSuccess = 0, kPlayError = 1, kFileNotFound = 2 };

    CPlaySound() = default;
    CPlaySound(const CPlaySound& other);
    CPlaySound& operator=(const CPlaySound& other);

    std::string GetTypeAsString() const override { return "Play sound"; }
    std::string GetDescription() const override {
        return m_strFileName.empty() ? "Beep" : "Play the sound file " + m_strFileName;
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CPlaySound>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    void SetFileName(const std::string& text) { m_strFileName = text; }
    const std::string& GetFileName() const { return m_strFileName; }

  private:
    void Fail(Result result, const std::string& line);
    void Beep();
    void Play(const std::string& file);

    std::string m_strFileName;
    std::uint32_t m_dwResult = kNotRun;
};
