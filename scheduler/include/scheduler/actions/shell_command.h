#pragma once
// The shell-command action: opens a command as the desktop would. A command
// that names a program that can be run starts with the Parameters as its
// further arguments (split as a command line, never through a shell); any
// other command (a document, a folder, a URL) is handed to xdg-open, the
// desktop's own dispatcher, found on PATH. The Parameters go only to a
// program. The only verb is "open" (or none); another one fails clearly.
// RunStyle is stored for the schedule but has no meaning here.
//
// A started program or xdg-open is followed as the run-program action
// follows its program: with Suspend set the result is its exit code.
#include <string>
#include <vector>

#include "scheduler/actions/base_action.h"
#include "scheduler/actions/program_process.h"

class CShellCommand : public CBaseAction {
    VESK_DECLARE_SERIAL(CShellCommand)
  public:
    // The shell's codes for a command that could not be opened.
    static constexpr std::uint32_t kFileNotFound = 2;
    static constexpr std::uint32_t kPathNotFound = 3;
    static constexpr std::uint32_t kAccessDenied = 5;
    static constexpr std::uint32_t kOutOfMemory = 8;
    static constexpr std::uint32_t kBadFormat = 11;
    static constexpr std::uint32_t kNoAssociation = 31;
    // Any other failure to start.
    static constexpr std::uint32_t kStartFailure = 99;

    std::string GetTypeAsString() const override { return "Shell Command"; }
    std::string GetDescription() const override {
        return "Execute the shell command " + m_strCommandLine;
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CShellCommand>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;

    void Run() override;
    int IsRunning() const override { return m_process.m_bRunning.load() ? 1 : 0; }
    // While the started program runs (waiting up to 100 ms for it): true.
    // When it has ended: its exit code becomes the result; false.
    int IsSuspended() override;
    void Cancel() override { Stop(); }
    // Asks the program to end, kills it after 6 seconds, forgets it.
    virtual void Stop();
    // The translated command line.
    virtual std::string GetExecuteLine() const;

    const std::string& GetCommandLine() const { return m_strCommandLine; }
    void SetCommandLine(const std::string& text) { m_strCommandLine = text; }
    const std::string& GetWorkingDir() const { return m_strWorkingDir; }
    void SetWorkingDir(const std::string& text) { m_strWorkingDir = text; }
    int GetRunStyle() const { return m_nRunStyle; }
    void SetRunStyle(int value) { m_nRunStyle = value; }
    const std::string& GetParameters() const { return m_strParameters; }
    void SetParameters(const std::string& text) { m_strParameters = text; }
    // Not stored: a schedule always opens.
    void SetVerb(const std::string& verb) { m_strVerb = verb; }
    const std::string& GetResultText() const { return m_strResult; }

    // The shell's code for a failure to start with this errno, and the
    // shell's text for a code ("Error" for one it has none for).
    static std::uint32_t ShellCodeFor(int error);
    static std::string ShellErrorText(std::uint32_t code);

  private:
    // The argument vector and the program file for the command; the program
    // is empty and `code` set when it cannot be opened.
    struct Launch {
        std::string program;
        std::vector<std::string> argv;
        std::uint32_t code = 0;
        std::string problem;
    };
    Launch Plan(const std::string& command, const std::string& directory) const;
    void Start(const std::string& command, const std::string& directory);
    void Fail(std::uint32_t code, const std::string& text);

    CProgramProcess m_process;
    std::string m_strCommandLine;
    std::string m_strWorkingDir;
    int m_nRunStyle = 1;
    std::string m_strParameters;
    std::string m_strVerb;
    std::uint32_t m_dwResult = kNotRun;
    std::string m_strResult;
};
