// The printer commands, on the print server (CUPS): the default printer,
// a printer's state and jobs, and printing a file. A failure is logged
// with its reason and answers FALSE; without the client library the
// commands fail with error 116.
#include "common/printers.h"

#include <array>

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/text_case.h"

namespace {

// The start keywords Print accepts. Printing starts no window on this
// system, so they only have to be known words.
constexpr std::array<const char*, 4> kStartKeywords = {"Normal", "Minimized", "Maximized",
                                                       "Hidden"};

// False (with error 116) when the print client library is missing.
bool NeedPrintClient(const CommandContext& ctx) {
    if (PrintClientAvailable()) return true;
    ctx.Fail(kMacroErrorUnsupported, "the print client library (libcups) is not installed");
    return false;
}

int Failed(const CommandContext& ctx, const std::string& error) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), error.c_str());
    return 0;
}

int GetDefaultPrinter(CommandContext& ctx) {
    if (!NeedPrintClient(ctx)) return 0;
    const std::string name = DPGetDefaultPrinter();
    StoreResult(ctx, 1, name);
    return name.empty() ? Failed(ctx, "there is no default printer (or no print server)") : 1;
}

int SetDefaultPrinter(CommandContext& ctx) {
    if (!NeedPrintClient(ctx)) return 0;
    std::string error;
    return DPSetDefaultPrinter(ctx.Param(1), error) ? 1 : Failed(ctx, error);
}

int GetPrinterState(CommandContext& ctx) {
    if (!NeedPrintClient(ctx)) return 0;
    PrinterState state;
    std::string error;
    if (!ReadPrinterState(ctx.Param(1), state, error)) return Failed(ctx, error);
    StoreResult(ctx, 2, state.text);
    StoreResult(ctx, 3, std::to_string(state.code));
    return 1;
}

int GetPrinterJobs(CommandContext& ctx) {
    if (!NeedPrintClient(ctx)) return 0;
    int jobs = 0;
    std::string error;
    if (!CountPrinterJobs(ctx.Param(1), jobs, error)) return Failed(ctx, error);
    StoreResult(ctx, 2, std::to_string(jobs));
    return 1;
}

bool KnownStartKeyword(const std::string& word) {
    if (word.empty()) return true;
    for (const char* keyword : kStartKeywords)
        if (EqualsNoCase(word, keyword)) return true;
    return false;
}

// Print(file[, start]): the print server takes the file as a job of the
// default printer. No process prints it here, so the job is not a program
// WaitForProgram could wait for.
int Print(CommandContext& ctx) {
    if (!KnownStartKeyword(ctx.Word(2)))
        return Failed(ctx, "unknown start keyword \"" + ctx.Word(2) + "\"");
    if (!NeedPrintClient(ctx)) return 0;
    const std::optional<std::string> path = PathParam(ctx, 1);
    if (!path) return Failed(ctx, ctx.Param(1) + ": no such drive");
    int job = 0;
    std::string error;
    return PrintFileOnDefault(*path, job, error) ? 1 : Failed(ctx, error);
}

}  // namespace

void RegisterPrintersCommands(DispatchTable& table) {
    table.Register(kCmdGetDefaultPrinter, GetDefaultPrinter);
    table.Register(kCmdSetDefaultPrinter, SetDefaultPrinter);
    table.Register(kCmdGetPrinterState, GetPrinterState);
    table.Register(kCmdGetPrinterJobs, GetPrinterJobs);
    table.Register(kCmdPrint, Print);
}
