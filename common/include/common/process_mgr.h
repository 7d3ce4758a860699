#pragma once
// CProcessMgr: finds running programs by name or path, starts programs from a
// small command language ("cd <dir>; program arguments"), waits for them.
//
// Names match without regard to case, by full path or by file name; a name
// ending in ".exe" also matches the program without it. Symbolic links stand
// in for shell links: a link is replaced by its target. Programs start with an
// argument vector (argument_vector.h), never through a shell.
#include <cstdint>
#include <string>
#include <vector>

class CProcessMgr {
  public:
    static constexpr unsigned long kFailed = 0xFFFFFFFF;

    virtual ~CProcessMgr() = default;

    // The id of the first running process that matches, 0 when none.
    unsigned long IsProgramRunning(const std::string& program) const;
    unsigned long IsProgramRunning(unsigned long processId) const;
    // The ids of every running process that matches.
    std::vector<unsigned long> FindRunningPrograms(const std::string& program) const;

    // The target of a link; FALSE when `path` is no link.
    int GetLinkInfo(const std::string& path, std::string& target) const;

    // FALSE on a syntax error: "cd" after the program, a directory after "cd"
    // without ";", or no program.
    int ParseCommand(const std::string& command, std::string& directory, std::string& program,
                     std::string& arguments);

    // Start the program; with `wait`, answer its exit code, otherwise its
    // process id. kFailed when it could not start; 0 for a syntax error.
    unsigned long Execute(const std::string& command, int wait);
    unsigned long Execute(const std::string& program, const std::string& arguments,
                          const std::string& directory, int wait);

    // The exit code of a process this program started; kFailed for one that
    // does not exist. For another program's process, waits for its end and
    // answers kFailed: only a parent learns the exit code.
    unsigned long Wait(unsigned long processId) const;

    // Brings the process's main window to the front; needs a window system.
    int SwitchProcessIntoForeground(unsigned long processId) const;
    int SwitchProcessIntoForeground(const std::string& program) const;

  protected:
    // Reports a program that could not start: to the error log by default.
    virtual void OnExecError(int systemError, const std::string& program);

  private:
    int GetErrorText(int systemError, std::string& text);
};
