// Log and trace commands: LogError, LogEvent, LogToFile, TraceOn, TraceOff
// and ClearTraceFile.
#include "commands/dispatch.h"
#include "common/drive_map.h"
#include "common/logging.h"
#include "engine/ov_engine.h"

namespace {

// The text goes through "%s": a macro's "%d" is text, not a format.
int LogErrorCommand(CommandContext& ctx) {
    COVEngine::OVLogError("%s", ctx.Param(1).c_str());
    return 1;
}

int LogEventCommand(CommandContext& ctx) {
    COVEngine::OVLogEvent("%s", ctx.Param(1).c_str());
    return 1;
}

int LogToFileCommand(CommandContext& ctx) {
    const std::optional<std::string> path = NativePath(ctx.Param(1));
    return path && LogToFile(*path, ctx.Param(2), true) ? 1 : 0;
}

int TraceOn(CommandContext&) {
    COVEngine::SetTraceMode(1);
    return 1;
}

int TraceOff(CommandContext&) {
    COVEngine::SetTraceMode(0);
    return 1;
}

// Deletes the trace file and starts a new, empty one.
int ClearTraceFile(CommandContext&) {
    COVEngine::ClearTraceFile();
    const std::string& path = COVEngine::GetTraceFile();
    if (!path.empty()) Write(path, "");
    return 1;
}

}  // namespace

void RegisterTraceLogCommands(DispatchTable& table) {
    table.Register(kCmdLogError, LogErrorCommand);
    table.Register(kCmdLogEvent, LogEventCommand);
    table.Register(kCmdLogToFile, LogToFileCommand);
    table.Register(kCmdTraceOn, TraceOn);
    table.Register(kCmdTraceOff, TraceOff);
    table.Register(kCmdClearTraceFile, ClearTraceFile);
}
