/*
 * Describes the file system that holds a directory: its size, free space, a 32-bit serial, its
 * type and source, and a text class. GetDirectoryDriveInfo stats the directory and resolves it
 * with realpath. It takes sizes from statvfs and picks the mount with the longest matching
 * directory in /proc/self/mounts for type and source. TypeText then classifies the mount.
 * GetDriveInfo and GetDriveTypeText first map a drive letter to a directory through
 * GetDriveDirectory.
 */
#include "common/drive_info.h"

#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/drive_map.h"
#include "common/file_system_type.h"
#include "platform/atomic_file.h"

namespace {

struct MountEntry {
    std::string source;
    std::string directory;
    std::string type;
};

// The mount whose directory is the longest prefix of `path`.
std::optional<MountEntry> MountOf(const std::string& path) {
    std::FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (table == nullptr) return std::nullopt;
    std::optional<MountEntry> best;
    mntent entry{};
    std::array<char, 4096> buffer{};
    while (::getmntent_r(table, &entry, buffer.data(), static_cast<int>(buffer.size())) !=
           nullptr) {
        const std::string directory = entry.mnt_dir;
        const bool under =
            path == directory || directory == "/" ||
            (path.compare(0, directory.size(), directory) == 0 && path[directory.size()] == '/');
        // The >= lets a later entry for the same directory replace an earlier one.
        if (under && (!best || directory.size() >= best->directory.size()))
            best = MountEntry{entry.mnt_fsname, directory, entry.mnt_type};
    }
    ::endmntent(table);
    return best;
}

// The kernel marks removable disks; a partition's disk is its parent in sysfs.
bool IsRemovableDevice(const std::string& source) {
    if (source.rfind("/dev/", 0) != 0) return false;
    // "/dev/sda1" gives "/sys/class/block/sda1"; its own flag is read first, then the one in its
    // parent directory.
    const std::string base = "/sys/class/block/" + source.substr(source.rfind('/') + 1);
    for (const std::string& flag : {base + "/removable", base + "/../removable"}) {
        std::string text;
        // The first flag file that reads with result 0 decides, and only a leading '1' means
        // removable.
        if (platform::ReadWholeFile(flag, text) == 0) return !text.empty() && text[0] == '1';
    }
    return false;
}

std::string TypeText(const std::string& fileSystem, const std::string& source) {
    static const std::array<const char*, 9> network = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs"};
    for (const char* name : network)
        if (fileSystem == name) return "Network";
    // Network, RAM and disc types are matched before the removable check, so those mounts are
    // never reported as removable.
    if (fileSystem == "tmpfs" || fileSystem == "ramfs") return "RAM Disk";
    if (fileSystem == "iso9660" || fileSystem == "udf") return "Compact Disc";
    if (IsRemovableDevice(source)) return "Removable";
    return "Local Disk";
}

}  // namespace

int DriveInfo::PercentUsed() const {
    if (size == 0) return 0;
    const std::uint64_t used = size > free ? size - free : 0;
    // Rounds to the nearest percent: size 8 and free 3 give used 5, and (1000 + 8) / 16 = 63,
    // where the exact value is 62.5.
    return static_cast<int>((used * 200 + size) / (2 * size));
}

std::optional<DriveInfo> GetDirectoryDriveInfo(const std::string& directory) {
    struct statvfs fs {};
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::statvfs(directory.c_str(), &fs) != 0)
        return std::nullopt;
    char* resolved = ::realpath(directory.c_str(), nullptr);
    // If realpath fails, the directory is used as given.
    const std::string real = resolved != nullptr ? resolved : directory;
    std::free(resolved);
    DriveInfo info;
    info.size = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    info.free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    // XOR of the two halves folds the 64-bit id into 32 bits.
    info.serialNumber = static_cast<std::uint32_t>(fs.f_fsid ^ (fs.f_fsid >> 32));
    const auto mount = MountOf(real);
    // A root the mount table does not show (a chroot, a container).
    info.fileSystem = mount ? mount->type : FileSystemTypeOf(real);
    info.volumeName = mount ? mount->source : "";
    info.type = TypeText(info.fileSystem, info.volumeName);
    return info;
}

std::optional<DriveInfo> GetDriveInfo(char letter) {
    const auto directory = GetDriveDirectory(letter);
    if (!directory) return std::nullopt;
    return GetDirectoryDriveInfo(*directory);
}

std::string GetDriveTypeText(char letter) {
    const auto info = GetDriveInfo(letter);
    // "No Root" covers both a letter with no directory and a directory that cannot be read.
    return info ? info->type : "No Root";
}
