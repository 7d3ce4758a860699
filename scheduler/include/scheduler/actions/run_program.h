#pragma once
// The program family of actions: run a program, a DOS (shell) command or a
// macro. A program starts with an argument vector, never through a shell; the
// DOS command is the one that runs a shell ("/bin/sh -c").
//
// A started program goes on after Run returns. With the action's Suspend
// flag set the task waits for it (IsSuspended), and the result is the exit
// code read after it ended; otherwise the result says it started, and the
// program is reaped in the background.
#include <vector>

#include "scheduler/actions/base_action.h"
#include "scheduler/actions/program_process.h"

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

    void Run() override;
    int IsRunning() const override { return m_process.m_bRunning.load() ? 1 : 0; }
    // While the started program runs (waiting up to 100 ms for it): true.
    // When it has ended: its exit code becomes the result; false.
    int IsSuspended() override;
    // IsSuspended with its own wait (0: only look).
    int IsSuspendedFor(int milliseconds);
    void Cancel() override { Stop(); }
    // Asks the program to end, kills it after 6 seconds, forgets it.
    virtual void Stop();
    // Kills the program (its whole process group) and reaps it.
    void Kill();
    // The translated command line.
    virtual std::string GetExecuteLine() const;
    // The argument vector the execute line stands for (empty: nothing to run).
    virtual std::vector<std::string> GetArguments() const;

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
    void Fail(const std::string& executeLine, int error);
    void ApplyPriority();

    CProgramProcess m_process;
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
    // "/bin/sh -c " and the translated command line; empty for an empty one.
    std::string GetExecuteLine() const override;
    std::vector<std::string> GetArguments() const override;
};

// CommandLine holds the macro file; the macro runs unattended in `ov`
// (beside this program, else on PATH) as {ov, <macro file>, "/r"}: the path
// stays one argument whatever blanks or quotes it holds.
class COrvandelMacro : public CRunProgram {
    VESK_DECLARE_SERIAL(COrvandelMacro)
  public:
    static constexpr const char* kMacroRunner = "ov";
    std::string GetTypeAsString() const override { return "Orvandel Macro"; }
    std::string GetDescription() const override {
        return "Run the Orvandel macro " + GetCommandLine();
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<COrvandelMacro>(*this);
    }
    void Serialize(CArchive& ar) override;
    // The program, " /r " and the macro path, quoted when it holds a blank.
    std::string GetExecuteLine() const override;
    std::vector<std::string> GetArguments() const override;
    // The trimmed path with the missing quotes added when it holds a blank.
    static std::string QuotedMacroPath(std::string path);
    // The file the path names: quotes around it dropped (unless a file of
    // that very name exists), a drive letter mapped.
    static std::string MacroFile(std::string path);
};
