#pragma once
// What a drive letter's directory lives on: from statvfs(3) and the mount
// table (/proc/self/mounts), or the file system's magic number where the
// table does not show the mount. The type texts are the ones macros compare
// with.
#include <cstdint>
#include <optional>
#include <string>

struct DriveInfo {
    std::string type;        // "Local Disk", "Network", "Removable", "Compact Disc", "RAM Disk"
    std::string volumeName;  // the file system's label, or its mount source
    std::uint32_t serialNumber = 0;
    std::string fileSystem;  // "ext4", "tmpfs", "nfs4", ...
    std::uint64_t size = 0;  // bytes
    std::uint64_t free = 0;  // bytes available to this user
    // The used share in whole percent, rounded to nearest; 0 for a size of 0.
    int PercentUsed() const;
};

// "No Root" for an unmapped letter or a missing directory; the letter's
// directory must exist for anything else.
std::string GetDriveTypeText(char letter);
std::optional<DriveInfo> GetDriveInfo(char letter);
// The same for any directory.
std::optional<DriveInfo> GetDirectoryDriveInfo(const std::string& directory);
