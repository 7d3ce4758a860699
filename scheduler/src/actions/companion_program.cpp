/*
 * Locates a helper executable. It looks first beside the running program, then in each absolute
 * entry of PATH in order, and returns an empty string when none is found.
 */
#include "scheduler/actions/companion_program.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/paths.h"

namespace {

bool IsExecutableFile(const std::string& path) {
    // Both tests are needed: the execute bit alone would also accept a directory.
    return ::access(path.c_str(), X_OK) == 0 && platform::IsRegularFile(path);
}

}  // namespace

std::string FindCompanionProgram(const std::string& name) {
    const std::string beside = platform::ProgramDirectory() + "/" + name;
    if (IsExecutableFile(beside)) return beside;
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');) {
        // Empty and relative PATH entries are skipped, so the result never depends on the current
        // directory.
        if (directory.empty() || directory[0] != '/') continue;
        const std::string candidate = directory + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}
