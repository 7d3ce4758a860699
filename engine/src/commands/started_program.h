#pragma once
// The program a macro started last (RunProgram, RunTidewatchTask), shared by
// every macro of the process: WaitForProgram waits for it. It is followed
// through a pidfd, so a wait can never reach another process that got the
// same id later; once waited for, it is forgotten.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMacro;

enum class StartState { Normal, Minimized, Maximized, Hidden };

// The start keyword (any case); Normal for an empty one, nothing for an
// unknown one.
std::optional<StartState> ParseStartState(const std::string& keyword);

// The program file named by the first word of a command (a Windows path maps
// through the drive map, ".exe" may be left off, PATH is searched) and its
// argument vector, argv[0] included. Empty argv when no program was found.
struct ProgramCommand {
    std::string executable;
    std::vector<std::string> argv;
};
ProgramCommand ResolveProgramCommand(const std::string& command);

// Starts the program, remembers it as the last started one and waits until
// its first window shows (then gives it `state`), it ends, 20 s pass, or the
// macro is stopped; at once when it is no windowed program or there is no
// display. 0, or an errno when it did not start.
int StartProgram(CMacro& macro, const std::string& executable, const std::vector<std::string>& argv,
                 StartState state);

// Waits for the last started program up to `ms` (nothing: no limit); its
// exit code (128 + signal for one ended by a signal) when it ended in time,
// nothing on a time-out, a stop request, or when there is no such program.
std::optional<std::uint32_t> WaitForStartedProgram(CMacro& macro, std::optional<std::uint32_t> ms);

// The process id of the last started program still followed; 0 when none.
pid_t StartedProgramId();
