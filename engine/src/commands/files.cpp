// Files: existence, age, delete, copy, move, search, locks, size, times,
// versions, attributes, SplitPath and the appending writers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "commands/file_attributes.h"
#include "commands/file_support.h"
#include "common/file_copy.h"
#include "common/file_queries.h"
#include "common/logging.h"
#include "common/path_parts.h"
#include "common/text_case.h"
#include "common/version_info.h"
#include "engine/macro_errors.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace {

int FileExist(CommandContext& ctx) {
    return FileExists(ctx.Param(1).c_str());
}

// True when the file changed more than `seconds` ago; false for a missing file.
int FileOlderThan(CommandContext& ctx) {
    const std::optional<long long> seconds =
        ctx.Param(2).empty() ? 0 : ctx.ParamNumber(2, 0, kParamWordMax);
    if (!seconds) return 0;
    const auto path = PathParam(ctx, 1);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return 0;
    const double age = std::difftime(std::time(nullptr), st.st_mtime);
    return age > static_cast<double>(*seconds) ? 1 : 0;
}

// Every file command that answers FALSE says why in the error log.
void LogFileError(const char* command, const CommandContext& ctx, int error) {
    COVEngine::OVLogError("%s %s: %s", command, ctx.Param(1).c_str(),
                          platform::DescribeFileError(error).c_str());
}

void LogFileError(const char* command, const CommandContext& ctx, const std::string& target,
                  int error) {
    COVEngine::OVLogError("%s %s to %s: %s", command, ctx.Param(1).c_str(), target.c_str(),
                          platform::DescribeFileError(error).c_str());
}

// A drive letter without a mapping stands for no file.
constexpr int kErrorUnmappedDrive = ENOENT;

int DeleteFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const int error = !path ? kErrorUnmappedDrive : ::unlink(path->c_str()) == 0 ? 0 : errno;
    if (error != 0) LogFileError("DeleteFile", ctx, error);
    return error == 0 ? 1 : 0;
}

// An existing target is never replaced.
int CopyFile(CommandContext& ctx) {
    const auto source = PathParam(ctx, 1), target = PathParam(ctx, 2);
    const int error = source && target ? CopyWholeFile(*source, *target) : kErrorUnmappedDrive;
    if (error != 0) LogFileError("CopyFile", ctx, ctx.Param(2), error);
    return error == 0 ? 1 : 0;
}

// Renames without replacing; across file systems, copies then deletes.
int MoveWithoutReplacing(const std::string& source, const std::string& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EXDEV) return errno;
    if (const int error = CopyWholeFile(source, target); error != 0) return error;
    return ::unlink(source.c_str()) == 0 ? 0 : errno;
}

int MoveFile(CommandContext& ctx) {
    const auto source = PathParam(ctx, 1), target = PathParam(ctx, 2);
    const int error =
        source && target ? MoveWithoutReplacing(*source, *target) : kErrorUnmappedDrive;
    if (error != 0) LogFileError("MoveFile", ctx, ctx.Param(2), error);
    return error == 0 ? 1 : 0;
}

// In the directories of a ";"-separated list, or on the standard search
// order (the program's directory, the current directory, PATH).
int FindFile(CommandContext& ctx) {
    const std::string& name = ctx.Param(1);
    const std::string where = ctx.ParamCount() >= 2 ? ctx.Param(2) : "";
    std::string found;
    if (where.empty() || where == "PATH") {
        found = platform::SearchProgram(name);
    } else {
        for (size_t start = 0; start <= where.size() && found.empty();) {
            size_t end = where.find(';', start);
            if (end == std::string::npos) end = where.size();
            const auto directory = NativePath(where.substr(start, end - start));
            if (directory && !directory->empty()) {
                const auto candidate = NativePath(*directory + "/" + name);
                if (candidate && platform::IsRegularFile(*candidate)) found = *candidate;
            }
            start = end + 1;
        }
    }
    if (found.empty()) return 0;
    StoreResult(ctx, 3, found);
    return 1;
}

// Locked: it cannot be opened for writing (missing and read-only files
// included), or another process holds a lock on it.
int IsFileLocked(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    if (!path) return 1;
    const int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (!locked && ::fcntl(fd, F_GETLK, &probe) == 0) locked = probe.l_type != F_UNLCK;
    ::close(fd);
    return locked ? 1 : 0;
}

int GetFileSize(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) {
        LogFileError("GetFileSize", ctx, path ? errno : kErrorUnmappedDrive);
        ctx.macro.RecordError(kMacroErrorFile);
        return 0;
    }
    StoreResult(ctx, 2, std::to_string(static_cast<long long>(st.st_size)));
    return 1;
}

// strftime with a buffer that grows until the text fits.
std::string FormatTime(const std::string& format, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    if (format.empty()) return {};
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        std::string text(size, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored \
    "-Wformat-nonliteral"  // the macro's own format, as the command promises
        const size_t length = std::strftime(text.data(), text.size(), format.c_str(), &local);
#pragma GCC diagnostic pop
        if (length > 0) return text.substr(0, length);
    }
    return {};  // a format whose text is empty
}

int GetFileDateTimeCommand(CommandContext& ctx) {
    std::time_t when = 0;
    if (!GetFileDateTime(ctx.Param(2), when)) {
        COVEngine::OVLogError("GetFileDateTime %s: %s", ctx.Param(2).c_str(),
                              SystemErrorText(errno).c_str());
        ctx.macro.RecordError(kMacroErrorFile);
        return 0;
    }
    StoreResult(ctx, 1, FormatTime(ctx.Param(3), when));
    return 1;
}

int GetFileVersion(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const std::string version = path ? GetVersionInfo4(path->c_str()) : "Unknown";
    StoreResult(ctx, 2, version);
    return !version.empty() && version != "Unknown" ? 1 : 0;
}

int GetFileAttribute(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const auto attribute = ParseFileAttribute(ctx.Word(2));
    if (!attribute) {
        COVEngine::OVLogError("GetFileAttribute: unknown attribute \"%s\"", ctx.Param(2).c_str());
        return 0;
    }
    bool set = false;
    const int error = path ? TestFileAttribute(*path, *attribute, set) : ENOENT;
    if (error != 0) {
        LogError("GetFileAttributes Error " + ctx.Param(1) + ": " + std::to_string(error));
        return 0;
    }
    StoreResult(ctx, 3, set ? "1" : "0");
    return set ? 1 : 0;
}

int SetFileAttribute(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const auto attribute = ParseFileAttribute(ctx.Word(2));
    if (!attribute) {
        COVEngine::OVLogError("SetFileAttribute: unknown attribute \"%s\"", ctx.Param(2).c_str());
        return 0;
    }
    if (!path) {
        LogFileError("SetFileAttribute", ctx, kErrorUnmappedDrive);
        return 0;
    }
    const int error = ChangeFileAttribute(*path, *attribute, EqualsNoCase(ctx.Word(3), "ON"));
    if (error != 0)
        COVEngine::OVLogError("SetFileAttribute %s %s: %s", ctx.Param(1).c_str(),
                              ctx.Param(2).c_str(), SystemErrorText(error).c_str());
    return error == 0 ? 1 : 0;
}

int SplitPathCommand(CommandContext& ctx) {
    const PathParts parts = SplitPath(ctx.Param(1));
    COVEngine::SaveVariable(ovvar::kDrive, parts.drive);
    COVEngine::SaveVariable(ovvar::kDir, parts.directory);
    COVEngine::SaveVariable(ovvar::kFile, parts.fileName);
    COVEngine::SaveVariable(ovvar::kExt, parts.extension);
    return 1;
}

int WriteToFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const bool ok = path && Write(*path, ctx.Param(2));
    if (!ok) LogFileError("WriteToFile", ctx, path ? errno : kErrorUnmappedDrive);
    return ok ? 1 : 0;
}

int WriteLineToFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const bool ok = path && WriteLn(*path, ctx.Param(2));
    if (!ok) LogFileError("WriteLineToFile", ctx, path ? errno : kErrorUnmappedDrive);
    return ok ? 1 : 0;
}

}  // namespace

void RegisterFilesCommands(DispatchTable& table) {
    table.Register(kCmdFileExist, FileExist);
    table.Register(kCmdFileOlderThan, FileOlderThan);
    table.Register(kCmdDeleteFile, DeleteFile);
    table.Register(kCmdCopyFile, CopyFile);
    table.Register(kCmdMoveFile, MoveFile);
    table.Register(kCmdFindFile, FindFile);
    table.Register(kCmdIsFileLocked, IsFileLocked);
    table.Register(kCmdGetFileSize, GetFileSize);
    table.Register(kCmdGetFileDateTime, GetFileDateTimeCommand);
    table.Register(kCmdGetFileVersion, GetFileVersion);
    table.Register(kCmdGetFileAttribute, GetFileAttribute);
    table.Register(kCmdSetFileAttribute, SetFileAttribute);
    table.Register(kCmdSplitPath, SplitPathCommand);
    table.Register(kCmdWriteToFile, WriteToFile);
    table.Register(kCmdWriteLineToFile, WriteLineToFile);
}
