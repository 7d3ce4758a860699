/*
 * Finds the suite's directories and searches for programs to run. Configuration directories come
 * from the environment, with fallbacks, and the program's own directory comes from /proc/self/exe.
 * SearchProgram turns backslashes into slashes and tries the name as given. A name ending in
 * ".exe", in any case, is also tried without that ending. A name with a directory part is checked
 * as a path; a bare name is looked up in the program directory, the current directory and then
 * each PATH entry.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::string HomeDirectory() {
    return EnvOr("HOME", "/tmp");
}

// A name that is only ".exe" does not count, so stripping the ending always leaves a name.
// Upper-case ASCII letters are lowered by adding 32.
bool EndsWithExeNoCase(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".exe";
}

std::vector<std::string> CandidateNames(const std::string& name) {
    std::vector<std::string> names{name};
    if (EndsWithExeNoCase(name)) names.push_back(name.substr(0, name.size() - 4));
    return names;
}

// An empty PATH entry, as in "a::b" or after a trailing colon, means the current directory:
// "/bin:" gives "/bin" and then ".".
std::vector<std::string> SearchDirectories() {
    std::vector<std::string> dirs{ProgramDirectory(), CurrentDirectory()};
    const std::string path = EnvOr("PATH", "/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        dirs.push_back(end > start ? path.substr(start, end - start) : ".");
        start = end + 1;
    }
    return dirs;
}

}  // namespace

std::string UserConfigDirectory() {
    return EnvOr("XDG_CONFIG_HOME", HomeDirectory() + "/.config") + "/orvandel";
}

std::string MachineConfigDirectory() {
    return EnvOr("ORVANDEL_MACHINE_DIR", "/var/lib/orvandel");
}

// Doubles the buffer until readlink returns fewer bytes than the buffer holds, because a full
// buffer may mean the path was cut. If /proc/self/exe is unreadable, the current directory is
// returned. A program at the root gives "/".
std::string ProgramDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return CurrentDirectory();
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    auto slash = buffer.rfind('/');
    return slash == 0 ? "/" : buffer.substr(0, slash);
}

// Lexical normalisation removes the "..": a program in /opt/x/bin gives /opt/x/share followed by
// the suite's directory name.
std::string InstalledDataDirectory() {
    return (std::filesystem::path(ProgramDirectory()) / ".." / "share" / "orvandel")
        .lexically_normal()
        .string();
}

std::string CurrentDirectory() {
    char* cwd = ::getcwd(nullptr, 0);  // allocates whatever length it needs
    if (cwd == nullptr) return ".";
    std::string result(cwd);
    std::free(cwd);
    return result;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string SearchProgram(const std::string& rawName) {
    if (rawName.empty()) return {};
    const std::string name = WithForwardSlashes(rawName);
    const bool hasDirectory = name.find('/') != std::string::npos;
    // A name with a directory part is never searched for in other directories.
    const auto dirs = hasDirectory ? std::vector<std::string>{} : SearchDirectories();
    for (const auto& candidate : CandidateNames(name)) {
        if (hasDirectory) {
            if (IsRegularFile(candidate)) return candidate;
            continue;
        }
        for (const auto& dir : dirs) {
            // A root directory entry is joined without a doubled slash.
            std::string full = dir == "/" ? "/" + candidate : dir + "/" + candidate;
            if (IsRegularFile(full)) return full;
        }
    }
    return {};
}

// A relative name is looked for in `rawDirectory` first, and a hit wins. If there is no hit and
// the name has a directory part, the empty result stands, because such a name is taken as relative
// to that directory. Only a bare name falls back to the general search.
std::string SearchProgramFrom(const std::string& rawName, const std::string& rawDirectory) {
    const std::string name = WithForwardSlashes(rawName);
    const std::string directory = WithForwardSlashes(rawDirectory);
    if (!directory.empty() && !name.empty() && name[0] != '/') {
        const std::string inDirectory = SearchProgram(directory + "/" + name);
        if (!inDirectory.empty() || name.find('/') != std::string::npos) return inDirectory;
    }
    return SearchProgram(name);
}

}  // namespace platform
