// Files: existence, age, delete, copy, move, search, locks, size, times,
// versions, attributes, SplitPath and the appending writers.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "commands/file_attributes.h"
#include "commands/file_support.h"
#include "common/file_queries.h"
#include "common/logging.h"
#include "common/path_parts.h"
#include "common/text_case.h"
#include "common/version_info.h"
#include "platform/paths.h"
#include "engine/macro_errors.h"

namespace {


int FileExist(CommandContext& ctx) { return FileExists(ctx.Param(1).c_str()); }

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

int DeleteFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    return path && ::unlink(path->c_str()) == 0 ? 1 : 0;
}

// Copies to a temp file beside the target, then links it into place: the
// target appears whole or not at all, and an existing one is never replaced.
bool CopyWhole(const std::string& source, const std::string& target) {
    struct stat st {};
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0) ::close(in);
        return false;
    }
    const std::string temp = target + ".copy-" + std::to_string(::getpid());
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    bool ok = out >= 0;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    ::close(in);
    if (out >= 0) ok = ::fsync(out) == 0 && ::close(out) == 0 && ok;
    ok = ok && ::link(temp.c_str(), target.c_str()) == 0;
    ::unlink(temp.c_str());
    return ok;
}

int CopyFile(CommandContext& ctx) {
    const auto source = PathParam(ctx, 1), target = PathParam(ctx, 2);
    return source && target && CopyWhole(*source, *target) ? 1 : 0;
}

// Renames without replacing; across file systems, copies then deletes.
int MoveFile(CommandContext& ctx) {
    const auto source = PathParam(ctx, 1), target = PathParam(ctx, 2);
    if (!source || !target) return 0;
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno != EXDEV) return 0;
    return CopyWhole(*source, *target) && ::unlink(source->c_str()) == 0 ? 1 : 0;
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
        ctx.macro.RecordError(kMacroErrorFile);
        return 0;
    }
    StoreResult(ctx, 2, std::to_string(static_cast<long long>(st.st_size)));
    return 1;
}

// strftime with a buffer that grows until the text fits.
std::string FormatTime(const std::string& format, std::time_t when) {
    std::tm local {};
    localtime_r(&when, &local);
    if (format.empty()) return {};
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        std::string text(size, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // the macro's own format, as the command promises
        const size_t length = std::strftime(text.data(), text.size(), format.c_str(), &local);
#pragma GCC diagnostic pop
        if (length > 0) return text.substr(0, length);
    }
    return {};  // a format whose text is empty
}

int GetFileDateTimeCommand(CommandContext& ctx) {
    std::time_t when = 0;
    if (!GetFileDateTime(ctx.Param(2), when)) {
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
    if (!path || !attribute) return 0;
    const int error = ChangeFileAttribute(*path, *attribute, EqualsNoCase(ctx.Word(3), "ON"));
    if (error != 0)
        COVEngine::OVLogError("SetFileAttribute %s %s: %s", ctx.Param(1).c_str(), ctx.Param(2).c_str(),
                              SystemErrorText(error).c_str());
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
    return path && Write(*path, ctx.Param(2)) ? 1 : 0;
}

int WriteLineToFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    return path && WriteLn(*path, ctx.Param(2)) ? 1 : 0;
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
