/*
 * Reads whole regular files under a size cap and replaces files so that readers see either the old
 * contents or the new, never a half-written file. AtomicFileWriter::Open follows symbolic links to
 * the real target, notes the existing file's mode and owner, and opens an unnamed O_TMPFILE file
 * in the target's directory, or a hidden named temporary beside the target where the file system
 * has no unnamed files. Write appends and starts writeback every 8 MiB. Commit or
 * CommitIfUnchanged then fsyncs, moves the file onto the target and syncs the directory. Discard,
 * which the destructor also runs, drops the temporary after any failure. Errors are errno values
 * or the module's own kError codes.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "platform/stop_request.h"

namespace platform {
namespace {

// The size of ReadAll's buffer, which lives on the stack, so this is also the stack each read
// costs.
constexpr std::size_t kReadChunk = 65536;
constexpr int kMaxLinkHops = 40;  // as the kernel's ELOOP limit
// Permission, setuid, setgid and sticky bits; the file-type bits of st_mode are cut off before an
// existing file's mode is reused for the new file.
constexpr mode_t kModeBits = 07777;
// LockExclusive sleeps this long between non-blocking attempts, so a stop request is noticed
// within about this time.
constexpr auto kLockRetryPause = std::chrono::milliseconds(10);

// Examples: "a/b/c" gives "a/b", "/c" gives "/", and a bare name gives ".", which puts a temporary
// file in the current directory.
std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Everything after the last slash; a path that ends in a slash gives an empty name.
std::string BaseNameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is durable only once the directory entry is on disk.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures here are ignored and never reach the caller; the file's own data was already synced
    // by then.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts the link's text into `text` and returns 0, or returns errno. ENAMETOOLONG is returned when
// readlink fills the whole PATH_MAX buffer, because a full buffer may mean the text was cut short.
int ReadLink(const std::string& path, std::string& text) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= buffer.size()) return ENAMETOOLONG;
    text.assign(buffer.data(), static_cast<std::size_t>(n));
    return 0;
}

// Appends the file's bytes to `contents` until end of file, retrying reads that a signal
// interrupts. The stop request is checked before each chunk. The cap is checked against the
// running total, so a file that grew after fstat still cannot pass maxBytes: with maxBytes 100 and
// 80 bytes held, a 30-byte read returns kErrorFileTooLarge.
int ReadAll(int fd, std::string& contents, std::size_t maxBytes) {
    char buffer[kReadChunk];
    for (;;) {
        if (StopRequested()) return kErrorReadStopped;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (contents.size() + static_cast<std::size_t>(n) > maxBytes) return kErrorFileTooLarge;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

// A name beside the target for the moment between linking and renaming.
std::string TempNameFor(const std::string& target) {
    // One generator per process, seeded once; combined with the pid it makes clashes unlikely. For
    // "/etc/app.conf" and pid 1234 a name looks like "/etc/.app.conf.tmp-1234-567890".
    static std::mt19937_64 random{std::random_device{}()};
    return DirectoryOf(target) + "/." + BaseNameOf(target) + ".tmp-" + std::to_string(::getpid()) +
           "-" + std::to_string(random() % 1000000000u);
}

}  // namespace

// The module's own codes get fixed phrases; any other number goes to strerror as an errno value.
std::string DescribeFileError(int error) {
    switch (error) {
        case kErrorNotRegularFile:
            return "not a regular file";
        case kErrorFileTooLarge:
            return "the file is larger than its limit";
        case kErrorReadStopped:
            return "stopped by a stop request";
        default:
            return std::strerror(error);
    }
}

// Returns 0 with the file in `contents`, or an error with `contents` empty. A file whose stat size
// already passes maxBytes is refused before any read. The reserve uses the stat size, so reading a
// file that has not grown needs no reallocation.
int ReadWholeFile(const std::string& path, std::string& contents, std::size_t maxBytes) {
    contents.clear();
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    // Directories, FIFOs and devices all end here with kErrorNotRegularFile.
    if (error == 0 && !S_ISREG(st.st_mode)) error = kErrorNotRegularFile;
    if (error == 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        error = kErrorFileTooLarge;
    if (error == 0) {
        contents.reserve(static_cast<std::size_t>(st.st_size));
        error = ReadAll(fd, contents, maxBytes);
    }
    ::close(fd);
    // Every failure, a partial read included, leaves `contents` empty.
    if (error != 0) contents.clear();
    return error;
}

// Follows symbolic links from `path` until it reaches a name that is not a link or does not exist.
// A replacement then rewrites the file the link points at, and the link itself stays. Relative
// link text counts from the link's own directory: a link "b" at "/x/a" leads to "/x/b". A missing
// final name returns 0 with that name, so a dangling link yields a new file at its target.
int ResolveWriteTarget(const std::string& path, std::string& target) {
    target = path;
    // Up to kMaxLinkHops links are followed; a chain one link longer ends in ELOOP.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        // Any lstat failure ends the walk with 0; Open's stat of the target then reports errors
        // other than ENOENT.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string link;
        if (const int error = ReadLink(target, link); error != 0) return error;
        target = !link.empty() && link[0] == '/' ? link : DirectoryOf(target) + "/" + link;
    }
    return ELOOP;
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

// Closes the open file and unlinks a named temporary; an unnamed file disappears with its
// descriptor. Finish clears m_tempName before it closes a committed file, so this never removes a
// file that now carries the target's name. Calling it a second time does nothing.
void AtomicFileWriter::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_unnamed && !m_tempName.empty()) ::unlink(m_tempName.c_str());
    m_tempName.clear();
}

// Prepares a new file for `path` and drops any earlier one first. When the target exists, its
// permission bits replace `mode`, and when running as root its owner and group are kept for the
// commit to reapply. A target that is not a regular file is refused. The caller's mode therefore
// applies only to a file that is new.
int AtomicFileWriter::Open(const std::string& path, mode_t mode) {
    Discard();
    m_size = 0;
    m_writebackFrom = 0;
    if (const int error = ResolveWriteTarget(path, m_target); error != 0) return error;
    struct stat st {};
    m_existed = false;
    m_keepOwner = false;
    if (::stat(m_target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return kErrorNotRegularFile;
        m_existed = true;
        mode = st.st_mode & kModeBits;
        m_keepOwner = ::geteuid() == 0;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    } else if (errno != ENOENT) {
        return errno;
    }
    // The temporary is created in the target's directory, because the final link or rename works
    // only within one file system.
    const int error = OpenUnnamed(DirectoryOf(m_target), mode);
    // Some file systems have no unnamed files; a named one is the fallback.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return OpenNamed(mode);
    return error;
}

int AtomicFileWriter::OpenUnnamed(const std::string& directory, mode_t mode) {
    // O_TMPFILE creates a file with no name in the directory; it gets a name only at commit.
    m_fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd < 0) return errno;
    m_unnamed = true;
    // The umask must not narrow the mode the file had.
    return m_existed && ::fchmod(m_fd, mode) != 0 ? errno : 0;
}

// O_EXCL and O_NOFOLLOW refuse a name that already exists or a link placed there. On failure no
// name is kept, so Discard never unlinks a file this writer did not create.
int AtomicFileWriter::OpenNamed(mode_t mode) {
    m_unnamed = false;
    m_tempName = TempNameFor(m_target);
    m_fd = ::open(m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (m_fd < 0) {
        m_tempName.clear();
        return errno;
    }
    return m_existed && ::fchmod(m_fd, mode) != 0 ? errno : 0;
}

// Loops over short writes and interruptions until all `size` bytes are written; m_size counts the
// bytes written so far. EBADF means there is no open file, either before Open or after a commit.
int AtomicFileWriter::Write(const char* data, std::size_t size) {
    // A large file starts on its way to the disk while it is written, so
    // that Commit's sync waits for the last stretch only.
    constexpr off_t kWritebackStretch = off_t{8} << 20;
    if (m_fd < 0) return EBADF;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        m_size += n;
    }
    // Writeback of everything since the last start is begun, not awaited, once 8 MiB has gathered.
    // After 20 MiB written in 1 MiB pieces, the 0–8 and 8–16 MiB ranges are under way and Commit's
    // fsync waits mostly for the last 4 MiB.
    if (m_size - m_writebackFrom >= kWritebackStretch) {
        ::sync_file_range(m_fd, m_writebackFrom, m_size - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_size;
    }
    return 0;
}

// Gives the written file the target's name: an unnamed file is linked in,
// beside it first unless the target may not be replaced (a link cannot
// replace a name, which is just what kKeepExisting wants).
// Gives an unnamed file a temporary name beside the target.
int AtomicFileWriter::NameTempFile() {
    // A file that already has a temporary name keeps it.
    if (!m_unnamed) return 0;
    // Linking the /proc/self/fd path with AT_SYMLINK_FOLLOW gives a name to the file opened with
    // O_TMPFILE.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const std::string name = TempNameFor(m_target);
    // If the random name is taken, linkat fails with EEXIST and nothing is overwritten.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    m_unnamed = false;
    m_tempName = name;
    return 0;
}

// Moves the written file onto the target. With kKeepExisting an existing target is never replaced:
// an unnamed file is linked straight to the target name, which fails with EEXIST if that name
// exists, and a named file is renamed with RENAME_NOREPLACE. In any other mode the file is named
// and then renamed over the target, which replaces it in one step.
int AtomicFileWriter::PutInPlace(CommitMode mode) {
    if (mode == kKeepExisting && m_unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        // The file now carries the target's name and has no temporary name, so Discard has nothing
        // to unlink.
        m_unnamed = false;
        return 0;
    }
    if (const int error = NameTempFile(); error != 0) return error;
    if (mode == kKeepExisting)
        return ::renameat2(AT_FDCWD, m_tempName.c_str(), AT_FDCWD, m_target.c_str(),
                           RENAME_NOREPLACE) != 0
                   ? errno
                   : 0;
    return ::rename(m_tempName.c_str(), m_target.c_str()) != 0 ? errno : 0;
}

// Swaps the new file with the one in place, then looks at what it swapped
// out: another version goes back at once, and the new file is dropped.
int AtomicFileWriter::ExchangeIfUnchanged(const FileVersion& expected) {
    // After a successful exchange, the temporary name holds the file that was in place before, and
    // its version is compared with `expected` below.
    if (const int error = NameTempFile(); error != 0) return error;
    if (::renameat2(AT_FDCWD, m_tempName.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) !=
        0) {
        // ENOENT means the target no longer exists, and that counts as a change.
        if (errno == ENOENT) return kErrorFileChanged;
        if (errno != EINVAL) return errno;
        // No exchange on this file system: check, then rename.
        if (FileVersion::Of(m_target) != expected) return kErrorFileChanged;
        return ::rename(m_tempName.c_str(), m_target.c_str()) != 0 ? errno : 0;
    }
    struct stat st {};
    const bool same = ::lstat(m_tempName.c_str(), &st) == 0 && FileVersion::Of(st) == expected;
    if (!same) {
        // Put theirs back; should that fail, keep both names rather than
        // remove the file that was someone else's.
        if (::renameat2(AT_FDCWD, m_tempName.c_str(), AT_FDCWD, m_target.c_str(),
                        RENAME_EXCHANGE) != 0)
            m_tempName.clear();
        return kErrorFileChanged;  // Discard removes the new file
    }
    ::unlink(m_tempName.c_str());  // the version replaced
    return 0;
}

// The shared end of both commits. On success, the temporary name is forgotten because it now names
// the target or was already unlinked. The committed file's version goes into m_written, and the
// directory is synced so the new entry survives a crash. On failure, Discard drops the new file.
int AtomicFileWriter::Finish(int error) {
    if (error != 0) {
        Discard();
        return error;
    }
    m_tempName.clear();
    struct stat st {};
    if (::fstat(m_fd, &st) == 0) m_written = FileVersion::Of(st);
    ::close(m_fd);
    m_fd = -1;
    SyncDirectory(DirectoryOf(m_target));
    return 0;
}

// The owner is reapplied before the fsync, so the change is synced too. Both happen before the
// file takes the target's name, so the name never points at data that may not yet be on disk.
int AtomicFileWriter::Commit(CommitMode mode) {
    if (m_fd < 0) return EBADF;
    int error = 0;
    if (m_keepOwner && ::fchown(m_fd, m_uid, m_gid) != 0) error = errno;
    if (error == 0 && ::fsync(m_fd) != 0) error = errno;
    if (error == 0) error = PutInPlace(mode);
    return Finish(error);
}

// Works like Commit, but the target is replaced only if it still has `expected`'s version.
// Otherwise the result is kErrorFileChanged and the target keeps what someone else wrote.
int AtomicFileWriter::CommitIfUnchanged(const FileVersion& expected) {
    if (m_fd < 0) return EBADF;
    int error = 0;
    if (m_keepOwner && ::fchown(m_fd, m_uid, m_gid) != 0) error = errno;
    if (error == 0 && ::fsync(m_fd) != 0) error = errno;
    if (error == 0) error = ExchangeIfUnchanged(expected);
    return Finish(error);
}

// Returns nullopt when stat fails, including for a missing file; links are followed.
std::optional<FileVersion> FileVersion::Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Of(st);
}

// A version is the device, inode, size and modification time in nanoseconds. A file replaced by
// rename has a new inode, and a rewrite in place usually changes the size or the time. A time of 5
// s plus 250 ns gives 5000000250.
FileVersion FileVersion::Of(const struct stat& st) {
    constexpr std::int64_t kNsPerSecond = 1000000000;
    return FileVersion{
        st.st_dev, st.st_ino, st.st_size,
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec};
}

// If any step fails, its error is returned and the writer's destructor discards the temporary, so
// the old file stays untouched.
int ReplaceFileAtomically(const std::string& path, const std::string& contents, mode_t mode) {
    AtomicFileWriter writer;
    int error = writer.Open(path, mode);
    if (error == 0) error = writer.Write(contents);
    if (error == 0) error = writer.Commit();
    return error;
}

// Creates each prefix that ends before a slash, then the whole path, ignoring EEXIST at every
// level. For "/a/b" it tries "/a" and then "/a/b"; the search starts at index 1 so that a leading
// slash does not give an empty prefix. The final stat checks that the last name is a directory,
// because EEXIST is also returned for an existing plain file.
int MakeDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) return ENOENT;
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return errno;
        if (pos == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Tries a non-blocking flock every 10 ms instead of blocking, so that a stop request or the
// kLockWaitSeconds deadline can end the wait; these return kErrorReadStopped and ETIMEDOUT.
int LockExclusive(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (StopRequested()) return kErrorReadStopped;
        if (std::chrono::steady_clock::now() >= deadline) return ETIMEDOUT;
        std::this_thread::sleep_for(kLockRetryPause);
    }
    return 0;
}

// Opens or creates the lock file with owner-only access and locks it. On any failure m_error holds
// the reason and no descriptor is kept.
FileLock::FileLock(const std::string& lockPath) {
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    m_error = m_fd < 0 ? errno : LockExclusive(m_fd);
    if (m_error != 0 && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

}  // namespace platform
