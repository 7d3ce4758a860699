#include "download_aside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "common/http_download.h"

namespace {

// Beyond this many kept versions the user has to tidy up first.
constexpr unsigned kMaxAsideNumber = 9999;

}  // namespace

std::string AsideName(const std::string& path, unsigned number) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot that starts the name (".profile") or lies in a directory is no extension.
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    return path.substr(0, dot) + " (" + std::to_string(number) + ")" + path.substr(dot);
}

int MoveAside(const std::string& path, std::string& movedTo) {
    movedTo.clear();
    for (unsigned number = 1; number <= kMaxAsideNumber; ++number) {
        const std::string candidate = AsideName(path, number);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            movedTo = candidate;
            return 0;
        }
        if (errno == ENOENT) return 0;  // nothing (any more) to keep
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int MoveBack(const std::string& movedTo, const std::string& path) {
    if (renameat2(AT_FDCWD, movedTo.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}
