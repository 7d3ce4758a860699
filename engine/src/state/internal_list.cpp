// The internal list of the list commands, and its file form (one entry a
// line, CR LF when saved).
#include <cerrno>
#include <cstring>
#include <fstream>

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

int COVEngine::LoadList(const std::string& path) {
    m_aList.clear();
    {
        // Opened for reading, created empty when missing.
        std::ofstream create(path, std::ios::app);
        if (!create) {
            LogError(path + ": " + std::strerror(errno));
            return 0;
        }
    }
    std::string contents;
    if (const int error = platform::ReadWholeFile(path, contents); error != 0) {
        LogError(path + ": " + std::strerror(error));
        return 0;
    }
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        size_t stop = end;
        if (stop > start && contents[stop - 1] == '\r') --stop;
        m_aList.emplace_back(contents, start, stop - start);
        start = end + 1;
    }
    return 1;
}

int COVEngine::SaveList(const std::string& path) {
    std::string bytes;
    for (const std::string& entry : m_aList) bytes += entry + "\r\n";
    if (const int error = platform::ReplaceFileAtomically(path, bytes, 0644); error != 0) {
        LogError(path + ": " + std::strerror(error));
        return 0;
    }
    return 1;
}
