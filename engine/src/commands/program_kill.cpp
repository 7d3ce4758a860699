#include "commands/program_kill.h"

#include "scheduler/actions/kill_program.h"

// The scheduler's kill-program action, run inline.
bool KillProgramsNamed(CMacro& /*macro*/, const std::string& program) {
    CKillProgram action;
    action.SetFileName(program);
    action.Run();
    return action.GetRawResult() == CKillProgram::kKilled;
}
