// The three read buffers: OpenFile, ReadLine, CloseFile. They belong to the
// process, so nested macros share them.
#include <array>
#include <cstdlib>

#include "commands/file_support.h"
#include "commands/line_reader.h"
#include "common/logging.h"
#include "platform/atomic_file.h"

namespace {

constexpr std::size_t kBufferCount = 3;

std::array<LineReader, kBufferCount>& Buffers() {
    static std::array<LineReader, kBufferCount> buffers;
    return buffers;
}

// The reader of a buffer id text ("0" to "2"), or null for any other.
LineReader* Slot(const std::string& idText) {
    char* end = nullptr;
    const long id = std::strtol(idText.c_str(), &end, 10);
    if (end == idText.c_str() || id < 0 || id >= static_cast<long>(kBufferCount)) return nullptr;
    return &Buffers()[static_cast<size_t>(id)];
}

// Only regular files: a device or FIFO has no end to read to.
int OpenFile(CommandContext& ctx) {
    LineReader* slot = Slot(ctx.Param(1));
    if (slot == nullptr || slot->IsOpen()) return 0;
    const auto path = PathParam(ctx, 2);
    const int error = path ? slot->Open(*path) : ENOENT;
    if (error != 0) {
        LogError("OpenFile " + ctx.Param(2) + ": " + platform::DescribeFileError(error));
        return 0;
    }
    return 1;
}

// One line up to its LF (a CR before it is dropped) or the end of the file;
// a line over the reader's bound comes in pieces. At the end: an empty text
// and FALSE.
int ReadLine(CommandContext& ctx) {
    LineReader* slot = Slot(ctx.Param(1));
    if (slot == nullptr || !slot->IsOpen()) return 0;
    std::string line;
    const bool got = slot->Next(line);
    if (slot->Error() != 0)
        LogError("ReadLine " + ctx.Param(1) + ": " + platform::DescribeFileError(slot->Error()));
    StoreResult(ctx, 2, line);
    return got ? 1 : 0;
}

int CloseFile(CommandContext& ctx) {
    LineReader* slot = Slot(ctx.Param(1));
    if (slot == nullptr || !slot->IsOpen()) return 0;
    slot->Close();
    return 1;
}

}  // namespace

void RegisterReadBuffersCommands(DispatchTable& table) {
    table.Register(kCmdOpenFile, OpenFile);
    table.Register(kCmdReadLine, ReadLine);
    table.Register(kCmdCloseFile, CloseFile);
}
