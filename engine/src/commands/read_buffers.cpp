// The three read buffers: OpenFile, ReadLine, CloseFile. They belong to the
// process, so nested macros share them.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "commands/file_support.h"
#include "common/logging.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

std::array<OpenedFile, 3>& Buffers() {
    static std::array<OpenedFile, 3> buffers;
    return buffers;
}

// The slot of a buffer id text ("0" to "2"), or null for any other.
OpenedFile* Slot(const std::string& idText) {
    char* end = nullptr;
    const long id = std::strtol(idText.c_str(), &end, 10);
    if (end == idText.c_str() || id < 0 || id > 2) return nullptr;
    return &Buffers()[static_cast<size_t>(id)];
}

int OpenFile(CommandContext& ctx) {
    OpenedFile* slot = Slot(ctx.Param(1));
    if (slot == nullptr || *slot) return 0;
    const auto path = PathParam(ctx, 2);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        LogError("OpenFile " + ctx.Param(2) + ": " + SystemErrorText(path ? (S_ISDIR(st.st_mode) ? EISDIR : errno) : ENOENT));
        return 0;
    }
    slot->reset(std::fopen(path->c_str(), "rb"));
    if (!*slot) {
        LogError("OpenFile " + ctx.Param(2) + ": " + SystemErrorText(errno));
        return 0;
    }
    return 1;
}

// One line, however long: up to its LF (a CR before it is dropped) or the
// end of the file. At the end: an empty text and FALSE.
int ReadLine(CommandContext& ctx) {
    OpenedFile* slot = Slot(ctx.Param(1));
    if (slot == nullptr || !*slot) return 0;
    std::string line;
    bool gotAny = false;
    for (int c = std::fgetc(slot->get()); c != EOF; c = std::fgetc(slot->get())) {
        gotAny = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (gotAny && !line.empty() && line.back() == '\r') line.pop_back();
    StoreResult(ctx, 2, line);
    return gotAny ? 1 : 0;
}

int CloseFile(CommandContext& ctx) {
    OpenedFile* slot = Slot(ctx.Param(1));
    if (slot == nullptr || !*slot) return 0;
    slot->reset();
    return 1;
}

}  // namespace

void RegisterReadBuffersCommands(DispatchTable& table) {
    table.Register(kCmdOpenFile, OpenFile);
    table.Register(kCmdReadLine, ReadLine);
    table.Register(kCmdCloseFile, CloseFile);
}
