#pragma once
// Bounded whole-file reads, crash-safe replacement of a file, and advisory
// locks.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_error.h"

namespace platform {

// What a user-named file may hold at the most unless its reader says less.
inline constexpr std::size_t kMaxUserFileBytes = std::size_t{64} << 20;

// Errors of the readers and writers below beside plain errnos.
inline constexpr int kErrorNotRegularFile = EMEDIUMTYPE;  // a device, FIFO, socket, directory
inline constexpr int kErrorFileTooLarge = EFBIG;          // over the reader's limit
inline constexpr int kErrorReadStopped = ECANCELED;       // a stop request ended the read

// A sentence for an error of the functions here ("not a regular file"),
// strerror's text for any other errno.
std::string DescribeFileError(int error);

// Reads the whole regular file into `contents`, at most `maxBytes`: a
// larger file is kErrorFileTooLarge, a device, FIFO, socket or directory
// kErrorNotRegularFile (opening never blocks), and a stop request
// (StopRequested) ends the read with kErrorReadStopped. Returns 0 or the
// error; `contents` is empty after a failure.
int ReadWholeFile(const std::string& path, std::string& contents,
                  std::size_t maxBytes = kMaxUserFileBytes);

// The file a write to `path` lands in: symbolic links followed to their end
// (the end may not exist yet). 0, or ELOOP / an errno of readlink.
int ResolveWriteTarget(const std::string& path, std::string& target);

// What tells one version of a file on disk from another: the file itself
// (device and inode: a rename puts a new one in place), its size and its
// modification time.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    // The version `path` names now (links followed); nothing when it cannot
    // be read (missing, no access).
    static std::optional<FileVersion> Of(const std::string& path);
    static FileVersion Of(const struct stat& st);

    bool operator==(const FileVersion&) const = default;
};

// A file is not the version its writer expected to replace.
inline constexpr int kErrorFileChanged = ESTALE;

// Writes a new version of a file beside it and puts it in place in one
// rename, so that a reader, or the file after a crash at any moment, shows
// the old or the new contents in full. A write through a symbolic link
// replaces the link's target; an existing file keeps its mode (and owner,
// when run as root); anything that is not a regular file is refused with
// kErrorNotRegularFile. The new contents live in an unnamed file until
// Commit, so a crash leaves nothing behind. Dropping the writer without
// Commit leaves the old file as it was.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // `mode` is for a file that does not exist yet. 0 or an error.
    int Open(const std::string& path, mode_t mode);
    int Write(const char* data, std::size_t size);
    int Write(const std::string& data) { return Write(data.data(), data.size()); }
    // Syncs and renames into place. 0 or an error (the old file then stays).
    // With kKeepExisting a file that appeared at the target meanwhile stays
    // as it is and Commit answers EEXIST.
    enum CommitMode { kReplace, kKeepExisting };
    int Commit(CommitMode mode = kReplace);
    // Replaces the target only while it is still the version `expected`
    // (the one read or last written); otherwise it stays as it is and the
    // answer is kErrorFileChanged. The check and the replacement are one
    // exchange of names, so no other writer can land between them.
    int CommitIfUnchanged(const FileVersion& expected);
    // The file that Commit replaces (the end of the link chain).
    const std::string& Target() const { return m_target; }
    // The version a successful Commit put in place.
    const FileVersion& Written() const { return m_written; }

  private:
    int OpenUnnamed(const std::string& directory, mode_t mode);
    int OpenNamed(mode_t mode);
    int PutInPlace(CommitMode mode);
    int NameTempFile();
    int ExchangeIfUnchanged(const FileVersion& expected);
    int Finish(int error);
    void Discard();

    int m_fd = -1;
    bool m_unnamed = false;  // O_TMPFILE: no name until Commit
    bool m_existed = false;  // the target was there at Open: its mode is kept exactly
    std::string m_target;
    std::string m_tempName;
    FileVersion m_written;
    bool m_keepOwner = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    // Bytes written so far, and where the writeback not yet started begins.
    off_t m_size = 0;
    off_t m_writebackFrom = 0;
};

// AtomicFileWriter for a whole contents at once. 0 or an error.
int ReplaceFileAtomically(const std::string& path, const std::string& contents, mode_t mode);

// Creates the directory and its parents; 0 or an errno.
int MakeDirectories(const std::string& path, mode_t mode);

// How long a writer waits for another's lock: a lock is held for one
// rewrite, so one held longer belongs to a stuck program.
inline constexpr int kLockWaitSeconds = 30;

// flock(2) LOCK_EX on `fd`, waiting at most kLockWaitSeconds and ending at
// once on a stop request. 0, ETIMEDOUT, kErrorReadStopped or an errno.
int LockExclusive(int fd);

// An exclusive flock(2) on a lock file, held for the object's lifetime (the
// wait for it is LockExclusive's).
class FileLock {
  public:
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    int Error() const { return m_error; }

  private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace platform
