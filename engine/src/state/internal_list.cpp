// The internal list of the list commands, and its file form (one entry a
// line, CR LF when saved).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/logging.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"

void COVEngine::ClearInternalList() {
    m_aList.clear();
}

void COVEngine::AddList(const std::string& value, int unique) {
    if (unique) {
        for (const std::string& entry : m_aList)
            if (EqualsNoCase(entry, value)) return;
    }
    m_aList.push_back(value);
}

void COVEngine::RemoveFromList(const std::string& mode, const std::string& value) {
    if (mode == "Index") {
        char* end = nullptr;
        errno = 0;
        const long long index = std::strtoll(value.c_str(), &end, 10);
        if (errno == 0 && end != value.c_str() && index >= 0 &&
            static_cast<unsigned long long>(index) < m_aList.size())
            m_aList.erase(m_aList.begin() + index);
        return;
    }
    for (auto it = m_aList.begin(); it != m_aList.end(); ++it) {
        if (EqualsNoCase(*it, value)) {
            m_aList.erase(it);
            return;
        }
    }
}

namespace {

constexpr mode_t kNewListMode = 0644;
// Each entry costs a string object besides its text: a 64 MiB file of empty
// lines would take gigabytes. This many lines fit in a few hundred MiB.
constexpr std::size_t kMaxListLines = std::size_t{1} << 23;

// "created empty when missing": a file made here, or one another process made
// a moment ago, leaves an empty list. Never opens what exists (a FIFO would block).
int CreateEmptyFile(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewListMode);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    return 0;
}

void SplitLines(const std::string& contents, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        size_t stop = end;
        if (stop > start && contents[stop - 1] == '\r') --stop;
        lines.emplace_back(contents, start, stop - start);
        start = end + 1;
    }
}

}  // namespace

int COVEngine::LoadList(const std::string& path) {
    m_aList.clear();
    std::string contents;
    int error = platform::ReadWholeFile(path, contents);
    if (error == ENOENT) error = CreateEmptyFile(path);
    if (error != 0) {
        LogError("LoadList " + path + ": " + platform::DescribeFileError(error));
        return 0;
    }
    const std::size_t lines =
        static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '\n')) +
        (contents.empty() || contents.back() == '\n' ? 0 : 1);
    if (lines > kMaxListLines) {
        LogError("LoadList " + path + ": the file has more than " + std::to_string(kMaxListLines) +
                 " lines");
        return 0;
    }
    m_aList.reserve(lines);
    SplitLines(contents, m_aList);
    return 1;
}

// An existing file keeps its mode and owner; a link is written through.
int COVEngine::SaveList(const std::string& path) {
    std::string bytes;
    for (const std::string& entry : m_aList) (bytes += entry) += "\r\n";
    if (const int error = platform::ReplaceFileAtomically(path, bytes, kNewListMode); error != 0) {
        LogError("SaveList " + path + ": " + platform::DescribeFileError(error));
        return 0;
    }
    return 1;
}
