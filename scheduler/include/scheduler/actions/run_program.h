#pragma once
// The program family of actions: their stored settings, texts and results.
// Starting and following the program is added with the action runner.
#include "scheduler/actions/base_action.h"

class CRunProgram : public CBaseAction {
    VESK_DECLARE_SERIAL(CRunProgram)
  public:
    enum PriorityClass : int {
        realtimePriority = 0,
        highPriority = 1,
        normalPriority = 2,
        idlePriority = 3
    };
    static constexpr std::uint32_t kStartFailure = 99;

    std::string GetTypeAsString() const override { return "Run Program"; }
    std::string GetDescription() const override { return "Run the program " + m_strCommandLine; }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CRunProgram>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;

    const std::string& GetCommandLine() const { return m_strCommandLine; }
    void SetCommandLine(const std::string& text) { m_strCommandLine = text; }
    const std::string& GetWorkingDir() const { return m_strWorkingDir; }
    void SetWorkingDir(const std::string& text) { m_strWorkingDir = text; }
    int IsSeparateMemorySpace() const { return m_bSeparateMemorySpace; }
    void SetSeparateMemorySpace(int value) { m_bSeparateMemorySpace = value; }
    int GetRunStyle() const { return m_nRunStyle; }
    void SetRunStyle(int value) { m_nRunStyle = value; }
    int GetPriorityClass() const { return m_nPriorityClass; }
    void SetPriorityClass(int value) { m_nPriorityClass = value; }
    const std::string& GetResultText() const { return m_strResult; }

  protected:
    void SerializeProgram(CArchive& ar);

  private:
    std::string m_strCommandLine;
    std::string m_strWorkingDir;
    int m_bSeparateMemorySpace = 0;
    int m_nRunStyle = 1;
    int m_nPriorityClass = normalPriority;
    std::uint32_t m_dwResult = kNotRun;
    std::string m_strResult;
};

class CDosCommand : public CRunProgram {
    VESK_DECLARE_SERIAL(CDosCommand)
  public:
    std::string GetTypeAsString() const override { return "DOS Command"; }
    std::string GetDescription() const override {
        return "Run the DOS command " + GetCommandLine();
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CDosCommand>(*this);
    }
    void Serialize(CArchive& ar) override;
};

class COrvandelMacro : public CRunProgram {
    VESK_DECLARE_SERIAL(COrvandelMacro)
  public:
    std::string GetTypeAsString() const override { return "Orvandel Macro"; }
    std::string GetDescription() const override {
        return "Run the Orvandel macro " + GetCommandLine();
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<COrvandelMacro>(*this);
    }
    void Serialize(CArchive& ar) override;
};
