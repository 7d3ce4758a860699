// Directories: create, remove, the current directory, and the directory
// search of GetFirstFileInDirectory / GetNextFileInDirectory (one a macro).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "commands/file_support.h"
#include "common/file_queries.h"
#include "platform/paths.h"

namespace {

// Answers 1 only when mkdir succeeds, and a failure records no error code. The process umask
// reduces the 0777 mode.
int CreateDirectory(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    return path && ::mkdir(path->c_str(), 0777) == 0 ? 1 : 0;
}

int RemoveDirectory(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    return path && ::rmdir(path->c_str()) == 0 ? 1 : 0;
}

int SetDirectory(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    return path && ::chdir(path->c_str()) == 0 ? 1 : 0;
}

int GetDirectory(CommandContext& ctx) {
    StoreResult(ctx, 1, platform::CurrentDirectory());
    return 1;
}

// The names a search found, handed out one a call. Names come in the order
// of their bytes, so a macro sees the same order every time.
struct DirectorySearch : MacroFamilyState {
    // Names sorted by byte order. next indexes the name the next call hands out.
    std::vector<std::string> names;
    size_t next = 0;
    // True only after GetFirstFileInDirectory found a name, and cleared when the names run out.
    bool open = false;
};

// An unreadable directory gives an empty list, the same as no match. Every entry readdir returns,
// which may include "." and "..", is tested against the mask.
std::vector<std::string> MatchingNames(const std::string& directory, const std::string& mask) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir))
        if (MatchesFilePattern(entry->d_name, mask)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int GetFirstFileInDirectory(CommandContext& ctx) {
    // This is checked before the state is reset, so a call without a variable leaves an earlier
    // search running.
    if (ctx.ParamCount() < 3 || ctx.Param(3).empty()) return 0;
    DirectorySearch& search = ctx.macro.FamilyState<DirectorySearch>();
    search = DirectorySearch{};
    const auto directory = PathParam(ctx, 1);
    if (!directory) return 0;
    // An empty directory parameter searches the current directory.
    search.names = MatchingNames(directory->empty() ? "." : *directory, ctx.Param(2));
    if (search.names.empty()) return 0;
    search.open = true;
    // The first name goes to the variable named by parameter 3, and next becomes 1.
    COVEngine::SaveVariable(ctx.Param(3), search.names[search.next++]);
    return 1;
}

int GetNextFileInDirectory(CommandContext& ctx) {
    DirectorySearch& search = ctx.macro.FamilyState<DirectorySearch>();
    if (!search.open) return 0;
    // After the last name, one more call answers FALSE and closes the search. Later calls answer
    // FALSE until a new GetFirstFileInDirectory.
    if (search.next >= search.names.size()) {
        search = DirectorySearch{};  // ran out: the search is closed
        return 0;
    }
    StoreResult(ctx, 1, search.names[search.next++]);
    return 1;
}

}  // namespace

void RegisterDirectoriesCommands(DispatchTable& table) {
    table.Register(kCmdCreateDirectory, CreateDirectory);
    table.Register(kCmdRemoveDirectory, RemoveDirectory);
    table.Register(kCmdSetDirectory, SetDirectory);
    table.Register(kCmdGetDirectory, GetDirectory);
    table.Register(kCmdGetFirstFileInDirectory, GetFirstFileInDirectory);
    table.Register(kCmdGetNextFileInDirectory, GetNextFileInDirectory);
}
