#pragma once
// The file system a path lives on, named from the kernel's magic number
// (statfs(2)): what is left when the mount table does not show the mount,
// as in a chroot or a container whose root is a directory of the host's.
#include <string>

// "ext4", "xfs", "tmpfs", "nfs", ...; empty when the path cannot be read or
// the number is not one of the common file systems.
std::string FileSystemTypeOf(const std::string& path);
