/*
 * Reads and changes file attributes using Linux file facts. ReadOnly comes from the write bits,
 * Hidden from a leading dot in the name, Directory from stat, and Archive, System and Temporary
 * from user extended attributes holding "1". Normal means none of the others is set. Test and
 * change return 0 or an errno value; the test puts its answer in `set`.
 */
#include "commands/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "common/text_case.h"

namespace {

// xattr is null for attributes kept in the mode bits, in the name or in the file type.
struct Keyword {
    const char* word;
    FileAttribute attribute;
    const char* xattr;  // for the attributes kept as extended attributes
};

constexpr std::array<Keyword, 7> kKeywords{{
    {"Normal", FileAttribute::Normal, nullptr},
    {"Archive", FileAttribute::Archive, "user.orvandel.archive"},
    {"Hidden", FileAttribute::Hidden, nullptr},
    {"ReadOnly", FileAttribute::ReadOnly, nullptr},
    {"System", FileAttribute::System, "user.orvandel.system"},
    {"Temporary", FileAttribute::Temporary, "user.orvandel.temporary"},
    {"Directory", FileAttribute::Directory, nullptr},
}};

// Null for Normal, Hidden, ReadOnly and Directory.
const char* XattrOf(FileAttribute attribute) {
    for (const auto& k : kKeywords)
        if (k.attribute == attribute) return k.xattr;
    return nullptr;
}

// ReadOnly means nobody, neither owner, group nor others, has a write bit.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// getxattr with a zero size only asks whether the attribute is there. ENODATA and ENOTSUP count as
// unset, so file systems without extended attributes answer false instead of an error.
int TestXattr(const std::string& path, const char* name, bool& set) {
    set = false;
    if (::getxattr(path.c_str(), name, nullptr, 0) >= 0) {
        set = true;
        return 0;
    }
    return (errno == ENODATA || errno == ENOTSUP) ? 0 : errno;
}

// Removing an absent attribute, or removing one on a file system without them, succeeds. Setting
// one on such a file system returns its errno.
int ChangeXattr(const std::string& path, const char* name, bool on) {
    if (on) return ::setxattr(path.c_str(), name, "1", 1, 0) == 0 ? 0 : errno;
    if (::removexattr(path.c_str(), name) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
    return errno;
}

// Setting clears all three write bits, but clearing adds back only the owner's, so 0664 becomes
// 0444 and then 0644. The 07777 mask drops the file-type bits chmod does not take.
int ChangeReadOnly(const std::string& path, const struct stat& st, bool on) {
    const mode_t mode = on ? (st.st_mode & ~kWriteBits) : (st.st_mode | S_IWUSR);
    return ::chmod(path.c_str(), mode & 07777) == 0 ? 0 : errno;
}

// Renames "name" to ".name" and back; never over an existing file.
int ChangeHidden(const std::string& path, bool on) {
    const std::string name = NameOf(path);
    const bool hidden = !name.empty() && name[0] == '.';
    if (hidden == on || name == "." || name == "..") return 0;
    // "/tmp/a.txt" turned on becomes "/tmp/.a.txt"; afterwards the file lives under the new path,
    // which the caller must use from then on.
    const std::string target = DirectoryPart(path) + (on ? "." + name : name.substr(1));
    if (target == DirectoryPart(path)) return EINVAL;  // "." alone
    // RENAME_NOREPLACE makes the call fail with EEXIST instead of replacing a file that already
    // has the target name.
    return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

}  // namespace

std::optional<FileAttribute> ParseFileAttribute(const std::string& keyword) {
    for (const auto& k : kKeywords)
        if (EqualsNoCase(keyword, k.word)) return k.attribute;
    return std::nullopt;
}

// stat follows symbolic links; when it fails, its errno is returned and `set` keeps whatever it
// held.
int TestFileAttribute(const std::string& path, FileAttribute attribute, bool& set) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    const std::string name = NameOf(path);
    switch (attribute) {
        case FileAttribute::ReadOnly:
            set = (st.st_mode & kWriteBits) == 0;
            return 0;
        case FileAttribute::Hidden:
            set = !name.empty() && name[0] == '.' && name != "." && name != "..";
            return 0;
        case FileAttribute::Directory:
            set = S_ISDIR(st.st_mode);
            return 0;
        case FileAttribute::Archive:
        case FileAttribute::System:
        case FileAttribute::Temporary:
            return TestXattr(path, XattrOf(attribute), set);
        // Each other attribute is tested in turn. The first error is returned, and the first one
        // found set answers false.
        case FileAttribute::Normal: {
            for (FileAttribute other :
                 {FileAttribute::ReadOnly, FileAttribute::Hidden, FileAttribute::Directory,
                  FileAttribute::Archive, FileAttribute::System, FileAttribute::Temporary}) {
                bool otherSet = false;
                if (int error = TestFileAttribute(path, other, otherSet); error != 0) return error;
                if (otherSet) {
                    set = false;
                    return 0;
                }
            }
            set = true;
            return 0;
        }
    }
    // Reached only for a value outside the enumerators.
    return EINVAL;
}

int ChangeFileAttribute(const std::string& path, FileAttribute attribute, bool on) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    switch (attribute) {
        case FileAttribute::ReadOnly:
            return ChangeReadOnly(path, st, on);
        case FileAttribute::Hidden:
            return ChangeHidden(path, on);
        case FileAttribute::Directory:
            // Whether a path is a directory cannot be switched.
            return ENOTSUP;
        case FileAttribute::Archive:
        case FileAttribute::System:
        case FileAttribute::Temporary:
            return ChangeXattr(path, XattrOf(attribute), on);
        // Clears read-only and the three extended attributes but leaves the name alone, so a
        // hidden file stays hidden. A failing step returns at once and keeps the earlier changes.
        case FileAttribute::Normal: {
            if (int error = ChangeReadOnly(path, st, false); error != 0) return error;
            for (FileAttribute flag :
                 {FileAttribute::Archive, FileAttribute::System, FileAttribute::Temporary})
                if (int error = ChangeXattr(path, XattrOf(flag), false); error != 0) return error;
            return 0;
        }
    }
    return EINVAL;
}
