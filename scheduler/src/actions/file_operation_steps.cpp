/*
 * Carries out the file-system steps behind fileop: wildcard expansion with fnmatch, and copy, move
 * and delete of one item. CopyItem and MoveItem first settle the target name through
 * ResolveTarget's collision rule. CopyResolved then copies a link as a link, a directory through
 * CopyTree (which calls CopyItem for each entry), and a file through CopyWholeFile. MoveItem tries
 * renameat2 and, across file systems, copies first and then deletes the source. The copy, move and
 * delete steps check options.stopping before each item.
 */
#include "actions/file_operation_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "common/file_copy.h"
#include "platform/atomic_file.h"

namespace fileop {
namespace {

// mkdir applies the process umask on top of this mode.
constexpr mode_t kDirectoryMode = 0777;
// Free names tried for one item before giving up.
constexpr int kMaxCollisionNames = 1000;

// Examples: "a.txt" gives ".", "/a" gives "/", and "/x/y" gives "/x".
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Uses lstat, so a dangling link still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// With no stopping function set, the work never stops early.
bool Stopping(const StepOptions& options) {
    return options.stopping && options.stopping();
}

// "[" is the only character fnmatch reads that a Windows wildcard does not.
std::string FnmatchPattern(const std::string& wildcard) {
    std::string pattern;
    // Example: "a[1]*" becomes "a[[]1]*", so fnmatch matches "[" literally while "*" and "?" keep
    // their meaning.
    for (const char c : wildcard) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
    return pattern;
}

// A free name beside `target` for a new item.
std::string FreeName(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const std::string base = BaseName(target);
    for (int n = 1; n <= kMaxCollisionNames; ++n) {
        const std::string name =
            n == 1 ? "Copy of " + base : "Copy (" + std::to_string(n) + ") of " + base;
        const std::string candidate = directory + "/" + name;
        if (!Exists(candidate)) return candidate;
    }
    return {};
}

// The name the item goes to, after the collision rule; EEXIST when refused.
int ResolveTarget(const std::string& target, const StepOptions& options, std::string& resolved,
                  bool& replace) {
    resolved = target;
    replace = false;
    if (!Exists(target)) return 0;
    switch (options.collision) {
        case Collision::kReplace:
            replace = true;
            return 0;
        case Collision::kRename:
            resolved = FreeName(target);
            return resolved.empty() ? EEXIST : 0;
        default:
            return EEXIST;
    }
}

// Copies the link's own text, not the file it points to. readlink writes no terminator, so the
// buffer is cut to the returned length.
int CopyLink(const std::string& source, const std::string& target) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(source.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    text.resize(static_cast<std::size_t>(length));
    return ::symlink(text.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int CopyTree(const std::string& source, const std::string& target, const StepOptions& options);

int CopyResolved(const std::string& source, const std::string& target, bool replace,
                 const StepOptions& options) {
    if (Stopping(options)) return platform::kErrorReadStopped;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) {
        // symlink never overwrites an existing name, so a replaced target is unlinked first; if it
        // is already gone, that is not an error.
        if (replace && ::unlink(target.c_str()) != 0 && errno != ENOENT) return errno;
        return CopyLink(source, target);
    }
    if (S_ISDIR(st.st_mode)) {
        if (!options.recursive) return EISDIR;
        // A directory copied into itself would never end.
        if (target.compare(0, source.size() + 1, source + "/") == 0) return EINVAL;
        return CopyTree(source, target, options);
    }
    // A replaced file stays whole until the new one is complete.
    return CopyWholeFile(source, target, replace);
}

// A directory's entries into the target directory (made when missing);
// entries that exist there follow the collision rule.
int CopyTree(const std::string& source, const std::string& target, const StepOptions& options) {
    // An existing target directory is reused, and its entries then meet the collision rule one by
    // one.
    if (::mkdir(target.c_str(), kDirectoryMode) != 0 && errno != EEXIST) return errno;
    std::error_code ec;
    std::vector<std::string> names;
    // Names are read fully and then sorted, so the copy order follows the names and the source is
    // not listed while files are being written.
    for (const auto& entry : std::filesystem::directory_iterator(source, ec))
        names.push_back(entry.path().filename().string());
    if (ec) return ec.value();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (const int error = CopyItem(source + "/" + name, target + "/" + name, options); error)
            return error;
    return 0;
}

}  // namespace

// Only the last part is checked, so "*" or "?" in a directory part is taken literally.
bool HasWildcards(const std::string& path) {
    return BaseName(path).find_first_of("*?") != std::string::npos;
}

// Example: "/a/b.txt" gives "b.txt", and a path with no "/" is returned whole.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int ExpandSource(const std::string& source, const StepOptions& options,
                 std::vector<std::string>& paths) {
    // A plain source must exist as a name (checked with lstat); otherwise ENOENT.
    if (!HasWildcards(source)) {
        if (!Exists(source)) return ENOENT;
        paths.push_back(source);
        return 0;
    }
    const std::string directory = DirectoryOf(source);
    const std::string pattern = FnmatchPattern(BaseName(source));
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        // FNM_NOESCAPE takes a backslash literally, and FNM_PERIOD keeps names starting with "."
        // out unless the pattern starts with ".".
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE | FNM_PERIOD) != 0) continue;
        std::error_code kindError;
        // A link to a directory counts as a file here, so filesOnly or a non-recursive setting
        // does not drop it.
        const bool isDirectory = entry.is_directory(kindError) && !entry.is_symlink(kindError);
        if (isDirectory && (options.filesOnly || !options.recursive)) continue;
        found.push_back(directory + "/" + name);
    }
    if (ec) return ec.value();
    // A wildcard that matches nothing fails with ENOENT, just as a missing plain name does.
    if (found.empty()) return ENOENT;
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
    return 0;
}

int CopyItem(const std::string& source, const std::string& target, const StepOptions& options) {
    std::string resolved;
    bool replace = false;
    if (const int error = ResolveTarget(target, options, resolved, replace); error != 0)
        return error;
    return CopyResolved(source, resolved, replace, options);
}

int MoveItem(const std::string& source, const std::string& target, const StepOptions& options) {
    if (Stopping(options)) return platform::kErrorReadStopped;
    std::string resolved;
    bool replace = false;
    if (const int error = ResolveTarget(target, options, resolved, replace); error != 0)
        return error;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode) && !options.recursive) return EISDIR;
    // Without replace, RENAME_NOREPLACE has the kernel refuse a name that appeared after
    // ResolveTarget, returning EEXIST.
    const unsigned flags = replace ? 0U : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, resolved.c_str(), flags) == 0) return 0;
    // Only EXDEV (a different file system) falls back to copying; any other rename error is
    // returned as it is.
    if (errno != EXDEV) return errno;
    // Another file system: copy whole, then remove the original.
    if (const int error = CopyResolved(source, resolved, replace, options); error != 0)
        return error;
    // The source is removed only after the whole copy has returned 0.
    return DeleteItem(source, options);
}

int DeleteItem(const std::string& path, const StepOptions& options) {
    if (Stopping(options)) return platform::kErrorReadStopped;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    // A link is unlinked itself, never the file it points to.
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    if (!options.recursive) return EISDIR;
    std::error_code ec;
    // remove_all reports through `ec`, so this returns 0 on success.
    std::filesystem::remove_all(path, ec);
    return ec.value();
}

}  // namespace fileop
