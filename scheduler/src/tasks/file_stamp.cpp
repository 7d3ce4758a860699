/*
 * Identifies a file's current version by device, inode, size and modification time in nanoseconds,
 * all taken from stat; a failed stat gives no stamp.
 */
#include "scheduler/tasks/file_stamp.h"

#include <sys/stat.h>

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

}  // namespace

std::optional<FileStamp> FileStamp::Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{
        st.st_dev, st.st_ino, st.st_size,
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec};
}
