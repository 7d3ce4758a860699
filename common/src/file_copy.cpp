/*
 * Copies one regular file to a target path through an AtomicFileWriter, returning 0 or an
 * errno-style code. CopyWholeFile checks the source, honours the no-replace request, and removes
 * leftover "<name>.copy-<pid>" files whose process no longer exists. It then streams the bytes in
 * 1 MiB chunks and commits. Reading stops early when a stop request is raised.
 */
#include "common/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/stop_request.h"

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;
constexpr mode_t kModeBits = 07777;
constexpr const char* kOldCopySuffix = ".copy-";

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Closes on scope exit and skips a negative fd from a failed open, so each early return in
// CopyWholeFile needs no cleanup.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid of "<base>.copy-<pid>", or 0 for any other name.
pid_t OldCopyOwner(const std::string& name, const std::string& base) {
    const std::string prefix = base + kOldCopySuffix;
    // The name must have at least one character after the prefix.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The bound is checked before multiplying, so pid cannot overflow: 4194304*10+9 still
        // fits. For base "a.txt", "a.txt.copy-123" gives 123 and "a.txt.copy-12x" gives 0.
        if (name[i] < '0' || name[i] > '9' || pid > 4194304) return 0;  // beyond any pid_max
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// An old temporary is ours to remove when its process is gone and the file
// is a regular file of this user.
void RemoveStaleCopies(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const std::string base = BaseNameOf(target);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const pid_t pid = OldCopyOwner(entry->d_name, base);
        // Signal 0 only probes. Success, or any error other than ESRCH such as EPERM, means the
        // process may still exist, so its file is kept.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        const std::string path = directory + "/" + entry->d_name;
        // lstat does not follow symbolic links, so only a regular file owned by the effective user
        // is unlinked.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
}

int CopyBytes(int in, platform::AtomicFileWriter& writer) {
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        // Checked before each read, so a stop takes effect within one chunk.
        if (platform::StopRequested()) return platform::kErrorReadStopped;
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // An interrupted read is retried; a zero-byte read is end of file and ends the copy with
        // 0.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int error = writer.Write(buffer.data(), static_cast<size_t>(n)); error != 0)
            return error;
    }
}

}  // namespace

int CopyWholeFile(const std::string& source, const std::string& target, bool replace) {
    // O_NONBLOCK keeps open from hanging on a FIFO or device; such a file is then refused as not
    // regular.
    const FdCloser in{::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) return errno;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return platform::kErrorNotRegularFile;
    struct stat existing {};
    // lstat makes even a dangling symbolic link at target count as existing.
    if (!replace && ::lstat(target.c_str(), &existing) == 0) return EEXIST;
    RemoveStaleCopies(target);
    platform::AtomicFileWriter writer;
    int error = writer.Open(target, st.st_mode & kModeBits);
    if (error == 0) error = CopyBytes(in.fd, writer);
    if (error == 0)
        error = writer.Commit(replace ? platform::AtomicFileWriter::kReplace
                                      : platform::AtomicFileWriter::kKeepExisting);
    return error;
}
