#pragma once
// What tells one version of a file on disk from another: the file itself
// (device and inode: a rename puts a new one in place), its size and its
// modification time. A schedule is saved only over the version it read or
// last wrote, so that a file written meanwhile by someone else is never lost.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    // The stamp of the file that `path` names (links followed); nothing when
    // it cannot be read (missing, no access).
    static std::optional<FileStamp> Of(const std::string& path);

    bool operator==(const FileStamp&) const = default;
};
