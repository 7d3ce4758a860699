// System facts: environment variables, system constants (read or logged),
// the operating-system version test and the recent-documents list.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/drive_map.h"
#include "common/logging.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"

namespace {

// What the desktop's recent-files list holds when it lists nothing.
constexpr char kEmptyRecentFiles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n";
constexpr mode_t kPrivateFileMode = 0600;

// The name of the variable a parameter names: a %variable the line replaced
// by its value still names itself.
std::string VariableName(const CommandContext& ctx, int n) {
    const auto index = static_cast<std::size_t>(n - 1);
    const auto& tokens = ctx.plan.parsed.tokens;
    if (index < tokens.size() && tokens[index].isVariable) return tokens[index].text;
    return ctx.Param(n);
}

int GetEnvironment(CommandContext& ctx) {
    const char* value = ctx.Param(1).empty() ? nullptr : std::getenv(ctx.Param(1).c_str());
    StoreResult(ctx, 2, value != nullptr ? value : "");
    return 1;
}

int GetSystem(CommandContext& ctx) {
    const std::string name = VariableName(ctx, 2);
    if (name.empty()) return ctx.Fail(kMacroErrorNotEnoughParameters, "no variable to store into");
    COVEngine::SaveVariable(name, COVEngine::TranslateStringIfSystemConstant(ctx.Word(1)));
    return 1;
}

int LogSystem(CommandContext& ctx) {
    const std::optional<std::string> path = NativePath(ctx.Param(1));
    if (!path || path->empty())
        return ctx.Fail(kMacroErrorBadDriveLetter, "no file for \"" + ctx.Param(1) + "\"");
    return LogToFile(*path, COVEngine::TranslateStringIfSystemConstant(ctx.Word(2)), true) ? 1 : 0;
}

// Linux is none of the Windows versions this test knows.
int IsOSVersion(CommandContext&) {
    return 0;
}

std::string RecentFilesPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/recently-used.xbel";
}

int ClearDocumentsMenu(CommandContext& ctx) {
    const std::string path = RecentFilesPath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return 1;  // nothing listed
    const int error = platform::ReplaceFileAtomically(path, kEmptyRecentFiles, kPrivateFileMode);
    if (error == 0) return 1;
    return ctx.Fail(kMacroErrorFile, path + ": " + platform::DescribeFileError(error));
}

}  // namespace

void RegisterSystemFactsCommands(DispatchTable& table) {
    table.Register(kCmdGetEnvironment, GetEnvironment);
    table.Register(kCmdGetSystem, GetSystem);
    table.Register(kCmdLogSystem, LogSystem);
    table.Register(kCmdIsOSVersion, IsOSVersion);
    table.Register(kCmdClearDocumentsMenu, ClearDocumentsMenu);
}
