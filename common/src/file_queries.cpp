/*
 * Answers existence and time queries about DOS-style paths by first mapping them with NativePath.
 * Names are matched against DOS wildcard patterns by fnmatch with case folding. FileExists stats a
 * plain last component directly and, when it holds * or ?, scans its directory for a matching
 * entry.
 */
#include "common/file_queries.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "common/drive_map.h"

namespace {

// Brackets and backslashes are plain characters in Windows names.
std::string ToGlob(const std::string& pattern) {
    // "*.*" becomes "*" so that names without a dot also match; in any other pattern, brackets and
    // backslashes are escaped, so "[a].txt" becomes "\[a\].txt".
    if (pattern == "*.*") return "*";
    std::string glob;
    for (char c : pattern) {
        if (c == '[' || c == ']' || c == '\\') glob += '\\';
        glob += c;
    }
    return glob;
}

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

}  // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
    return ::fnmatch(ToGlob(pattern).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

int FileExists(const char* rawPath) {
    if (rawPath == nullptr || *rawPath == '\0') return 0;
    const auto native = NativePath(rawPath);
    if (!native) return 0;
    const std::string& path = *native;
    const size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A bare "." or ".." counts as absent, although stat would succeed on it.
    if (name == "." || name == "..") return 0;
    if (!HasWildcard(name)) {
        struct stat st {};
        // Without wildcards, any kind of entry counts, directories included.
        return ::stat(path.c_str(), &st) == 0 ? 1 : 0;
    }
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return 0;
    int found = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        if (MatchesFilePattern(entryName, name)) {
            found = 1;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool GetFileDateTime(const std::string& rawPath, std::time_t& when) {
    const auto path = NativePath(rawPath);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return false;
    when = st.st_mtime;
    return true;
}
