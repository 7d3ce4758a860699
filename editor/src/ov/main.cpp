// ov: runs a macro unattended with /r, or opens the editor window.
//
// No window-system toolkit is loaded for a run: dialogs go through the
// engine's dialog host, which without a display logs them and answers
// Cancel. The exit code is the macro's exit code; when that is 0 but the
// run failed, it is the error's code instead (100 for a missing macro).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "check_files.h"
#include "command_line_info.h"
#include "common/profile.h"
#include "editor_loader.h"
#include "engine/engine_info.h"
#include "engine/macro.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"
#include "platform/stop_request.h"
#include "reference_text.h"

namespace {

// A /vfile: that cannot be read ends the start as a bad argument does.
constexpr int kExitUnreadableVariables = 2;

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) {
    g_stopSignal = signal;
    CMacro::RequestStopAll();
}

void InstallStopSignals() {
    platform::InstallStopSignals(OnStopSignal);
}

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: ov [<macro.ov>] [/r] [/h] [/i] [/vfile:<path>] [/var:%NAME=value]...\n"
        "       ov --check <macro.ov>...    check macros without running them\n"
        "       ov --commands [<command>]   the command reference\n"
        "       ov --help | --version\n"
        "\n"
        "  (no /r)          open the macro (or a new one) in the editor window\n"
        "  /r               run the macro without a window and exit with its exit code\n"
        "  /h               do not show the splash window\n"
        "  /i               do not initialise the idle-input library\n"
        "  /vfile:<path>    preload variables from a file of \"%NAME = value\" lines\n"
        "  /var:%NAME=value set a variable before the run (repeatable)\n"
        "\n"
        "Switches and the macro may come in any order; \"-\" works as \"/\".\n"
        "Exit code: the macro's SetExitCode, else the code of the error that ended the run\n"
        "(100: macro file not found), else 128 + the signal that stopped it. The shell sees\n"
        "the low 8 bits; a non-zero code whose low 8 bits are zero (256, say) exits as 255.\n"
        "An unhandled error ends the run; it is written to the error log and standard error.\n"
        "Logs: the settings \"ErrorLog\", \"EventLog\" and \"TraceLog\" of section \"System\".\n",
        out);
}

// Start-up steps that precede any run: error logging on by default, the
// three log files from the settings, preloaded and built-in variables.
// False when the variables file cannot be read.
bool PrepareEngine(const COrvdlCommandLineInfo& info) {
    if (GetProfileInt("System", "ErrorLogEnabled", 999) == 999)
        WriteProfileInt("System", "ErrorLogEnabled", 1);
    COVEngine::SetTraceFile(GetProfileString("System", "TraceLog", "trace.log"));
    COVEngine::SetErrorFile(GetProfileString("System", "ErrorLog", "error.log"));
    COVEngine::SetEventFile(GetProfileString("System", "EventLog", "event.log"));
    if (const int error = COVEngine::PreloadVariablesFromFile(info.variablesFile); error != 0) {
        std::fprintf(stderr, "ov: /vfile:%s: %s\n", info.variablesFile.c_str(),
                     platform::DescribeFileError(error).c_str());
        return false;
    }
    COVEngine::DefineGlobalVariables();
    return true;
}

// A macro that could not be read: the error log and, since nobody may read
// that log, standard error.
void ReportLoadError(std::uint32_t loadError, const std::string& fileName) {
    const char* what = loadError == kMacroErrorFileNotFound ? "Macro file not found"
                       : loadError == kMacroErrorFile       ? "Macro file too large"
                                                            : nullptr;
    if (what == nullptr) return;
    COVEngine::OVLogError("%s: %s", what, fileName.c_str());
    std::fprintf(stderr, "ov: %s: %s\n", what, fileName.c_str());
}

// The shell sees only the low eight bits; a failure code such as 256 must
// not read as success there.
int ShellExitCode(std::uint32_t code) {
    constexpr std::uint32_t kShellBits = 0xFFu;
    constexpr int kFailureWithoutLowBits = 255;
    if (code != 0 && (code & kShellBits) == 0) return kFailureWithoutLowBits;
    return static_cast<int>(code & kShellBits);
}

int ExitCodeOfRun(std::uint32_t loadError) {
    std::uint32_t code = COVEngine::GetExitCode();
    if (code == 0 && loadError != 0) code = loadError;
    if (code == 0) code = CMacro::GetLastStoppingErrorOfProcess();
    if (code == 0 && g_stopSignal != 0) code = 128u + static_cast<std::uint32_t>(g_stopSignal);
    return ShellExitCode(code);
}

// The window: its exit code is the engine's, as after a run.
int RunEditor(const COrvdlCommandLineInfo& info, int argc, char** argv) {
    InstallStopSignals();
    if (!PrepareEngine(info)) return kExitUnreadableVariables;
    EditorStart start;
    start.fileName = info.fileName.c_str();
    // /r without a macro opens the window, but never with the splash.
    start.hideSplash = info.hideSplash || info.run;
    start.idleInit = info.idleInit;
    start.argc = argc;
    start.argv = argv;
    return ShellExitCode(static_cast<std::uint32_t>(RunEditorWindow(start)));
}

// The switches that do something other than run or edit a macro, or -1.
int RunToolSwitch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    if (arguments[0] == "--check") {
        InstallStopSignals();
        return CheckMacroFiles({arguments.begin() + 1, arguments.end()});
    }
    if (arguments[0] == "--commands")
        return PrintCommandReference(arguments.size() > 1 ? arguments[1] : "");
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int code = RunToolSwitch({argv + 1, argv + argc}); code >= 0) return code;
    COrvdlCommandLineInfo info;
    info.ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (info.showHelp) {
        PrintUsage(stdout);
        return 0;
    }
    if (info.showVersion) {
        std::printf("ov %s\n", EngineDescription().c_str());
        return 0;
    }
    if (!info.run || info.fileName.empty()) return RunEditor(info, argc, argv);
    InstallStopSignals();
    CMacro::SetUnattended(true);
    if (!PrepareEngine(info)) return kExitUnreadableVariables;
    std::uint32_t loadError = 0;
    COVEngine::RunMacroNormal(info.fileName, &loadError, nullptr);
    ReportLoadError(loadError, info.fileName);
    return ExitCodeOfRun(loadError);
}
