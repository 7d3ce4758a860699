/*
 * Starts the tidewatch binary in a forked child with its output sent to a file, waits for it by
 * polling and folds its status into one exit code, and builds tasks into m_schedule for the tests
 * to save. Run is StartTidewatch and WaitExit in one call, returning the exit code with the output
 * that was read.
 */
#include "tidewatch_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace tidewatchtest {

pid_t StartTidewatch(const std::vector<std::string>& args, const std::string& output) {
    // When output holds no '/', rfind returns npos and substr keeps the whole path, so chdir to it
    // fails and the child exits with 126.
    const std::string directory = output.substr(0, output.rfind('/'));
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 126 for a failed chdir and 127 for a failed exec tell the two failures apart in the code
        // the parent sees.
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<std::string> argv{TIDEWATCH_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        // execv needs non-const char pointers; data() on the non-const strings supplies them, and
        // they stay valid because a successful exec replaces the process.
        for (auto& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        ::execv(TIDEWATCH_PATH, pointers.data());
        ::_exit(127);
    }
    return pid;
}

namespace {

int ExitCodeOf(int status) {
    // A process killed by a signal maps to 128 plus its number, as shells report it: SIGTERM (15)
    // gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int WaitExit(pid_t pid, rusage* usage, int seconds) {
    int status = 0;
    rusage ignored{};
    rusage* into = usage != nullptr ? usage : &ignored;
    // WNOHANG keeps each poll from blocking; a return equal to pid means the child was reaped and
    // status and usage are filled in.
    if (Eventually([&] { return ::wait4(pid, &status, WNOHANG, into) == pid; }, seconds))
        return ExitCodeOf(status);
    ::kill(pid, SIGKILL);
    ::wait4(pid, &status, 0, into);
    // The kill and blocking wait4 just above reap the child, so no zombie is left behind; -1
    // cannot be mistaken for a code from ExitCodeOf.
    return -1;
}

// Each search resumes past the previous match, so matches never overlap: "aaaa" contains "aa"
// twice.
int CountOf(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

CDosCommand Shell(const std::string& command, bool suspend) {
    CDosCommand action;
    action.SetCommandLine(command);
    action.SetSuspend(suspend ? 1 : 0);
    return action;
}

COnce OnceAt(const COleDateTime& time) {
    COnce trigger;
    trigger.SetNextScheduledTime(time);
    return trigger;
}

CInterval EverySecond(const COleDateTime& first) {
    CInterval trigger(0, 0, 0, 1, 1);
    trigger.SetNextScheduledTime(first);
    return trigger;
}

// The variable is set for the test process itself, so every tidewatch child forked later inherits
// it.
Tidewatch::Tidewatch() {
    // The settings and the error log stay inside the test's directory.
    ::setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
}

Tidewatch::Outcome Tidewatch::Run(const std::vector<std::string>& args, rusage* usage) {
    const std::string output = m_dir.File("output.txt");
    const int code = WaitExit(StartTidewatch(args, output), usage);
    return {code, testsupport::ReadFile(output)};
}

int Tidewatch::AddTask(const std::string& description, const CBaseTrigger& trigger,
                       const std::vector<CDosCommand>& actions) {
    CTask task;
    task.SetDescription(description);
    task.SetTrigger(&trigger);
    for (const CDosCommand& action : actions) task.AddAction(action);
    // The id returned by the schedule is what tests pass to "/run:" and look for in "Starting
    // task" lines.
    return m_schedule.AddTask(task);
}

int Tidewatch::AddManualTask(const std::string& description,
                             const std::vector<const CBaseAction*>& actions) {
    CTask task;
    task.SetDescription(description);
    const COnce later = OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0));
    task.SetTrigger(&later);
    for (const CBaseAction* action : actions) task.AddAction(*action);
    return m_schedule.AddTask(task);
}

std::string Tidewatch::AddTickingTask() {
    const std::string ticks = m_dir.File("ticks");
    AddTask("Tick", EverySecond(COleDateTime::GetCurrentTime()),
            {Shell("echo tick >> '" + ticks + "'")});
    return ticks;
}

bool Tidewatch::Says(const std::string& output, const std::string& text) {
    // The whole file is read again on every poll, so text written before this call counts as well.
    return Eventually(
        [&] { return testsupport::ReadFile(output).find(text) != std::string::npos; });
}

}  // namespace tidewatchtest
