#pragma once
// Whole-file reads, crash-safe replacement of a file, and advisory locks.
#include <string>
#include <sys/types.h>

#include "platform/win_error.h"

namespace platform {

// Reads the whole file into `contents`. Returns 0, or the errno of the failure.
int ReadWholeFile(const std::string& path, std::string& contents);

// Replaces `path` with `contents` so that a reader, or the file after a crash
// at any moment, shows either the old or the new contents in full: the bytes
// go to "<path>.tmp", are synced, and the temp file is renamed into place.
// Callers that may race with another writer hold a FileLock around this.
// Returns 0, or the errno of the failure (the old file is then untouched).
int ReplaceFileAtomically(const std::string& path, const std::string& contents, mode_t mode);

// Creates the directory and its parents; 0 or an errno.
int MakeDirectories(const std::string& path, mode_t mode);

// An exclusive flock(2) on a lock file, held for the object's lifetime.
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
