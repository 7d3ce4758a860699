#include "common/file_system_type.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <array>
#include <cstdint>

namespace {

struct KnownFileSystem {
    std::uint64_t magic;
    const char* name;
};

// The names the mount table uses. ext2, ext3 and ext4 share one number.
constexpr std::array<KnownFileSystem, 20> kKnown = {{
    {EXT4_SUPER_MAGIC, "ext4"},
    {XFS_SUPER_MAGIC, "xfs"},
    {BTRFS_SUPER_MAGIC, "btrfs"},
    {F2FS_SUPER_MAGIC, "f2fs"},
    {TMPFS_MAGIC, "tmpfs"},
    {RAMFS_MAGIC, "ramfs"},
    {OVERLAYFS_SUPER_MAGIC, "overlay"},
    {SQUASHFS_MAGIC, "squashfs"},
    {MSDOS_SUPER_MAGIC, "vfat"},
    {EXFAT_SUPER_MAGIC, "exfat"},
    {0x5346544e, "ntfs"},  // not in linux/magic.h
    {ISOFS_SUPER_MAGIC, "iso9660"},
    {UDF_SUPER_MAGIC, "udf"},
    {NFS_SUPER_MAGIC, "nfs"},
    {SMB_SUPER_MAGIC, "smbfs"},
    {CIFS_SUPER_MAGIC, "cifs"},
    {SMB2_SUPER_MAGIC, "smb3"},
    {V9FS_MAGIC, "9p"},
    {FUSE_SUPER_MAGIC, "fuse"},
    {PROC_SUPER_MAGIC, "proc"},
}};

}  // namespace

std::string FileSystemTypeOf(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return {};
    // f_type is signed on some architectures: compare its 32 bits.
    const auto magic = static_cast<std::uint32_t>(fs.f_type);
    for (const KnownFileSystem& known : kKnown)
        if (known.magic == magic) return known.name;
    return {};
}
