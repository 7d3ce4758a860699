#include "common/logging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/profile.h"
#include "platform/atomic_file.h"
#include "platform/diagnostics.h"

namespace {

constexpr int kNoInheritedDescriptor = -1;

// "/dev/stdout" and its kin name a descriptor this process inherited. Opening
// them anew would append at the file's end behind the back of the shared
// offset, so a parent's next write would land over ours: use the descriptor.
int InheritedDescriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string_view rest = std::string_view(path).substr(
            path.rfind(prefix, 0) == 0 ? std::strlen(prefix) : path.size());
        int fd = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), fd);
        if (!rest.empty() && error == std::errc() && end == rest.data() + rest.size()) return fd;
    }
    return kNoInheritedDescriptor;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

bool AppendOnce(const std::string& path, const std::string& bytes) {
    if (path.empty()) return false;
    if (const int inherited = InheritedDescriptor(path); inherited != kNoInheritedDescriptor)
        return WriteAll(inherited, bytes);
    // Non-blocking, so that a FIFO without a reader fails at once instead of
    // holding the macro up; regular files are not affected.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    // The lock keeps lines of concurrent writers whole; the wait for it has
    // a limit, after which the line is appended all the same (O_APPEND keeps
    // one write in one place), so a stuck writer never holds a run up.
    platform::LockExclusive(fd);
    const bool ok = WriteAll(fd, bytes);
    return ::close(fd) == 0 && ok;
}

// Problems that the platform layer finds (a damaged settings file) go to the
// error log from the moment this library is loaded.
const bool kSinkInstalled = [] {
    platform::SetProblemSink([](const std::string& text) { LogError(text); });
    return true;
}();

}  // namespace

bool Write(const std::string& path, const std::string& text) {
    return AppendOnce(path, text);
}

bool WriteLn(const std::string& path, const std::string& text) {
    return AppendOnce(path, text + "\r\n");
}

std::string FormatLogStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // Two-digit years: the format of the suite's logs since their beginning.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

bool LogToFile(const std::string& path, const std::string& text, bool stamp) {
    const std::string line = stamp ? FormatLogStamp(std::time(nullptr)) + " " + text : text;
    return AppendOnce(path, line + "\r\n");
}

void LogError(const std::string& text) {
    if (GetProfileInt("System", "ErrorLogEnabled", 1) == 0) return;
    LogToFile(GetProfileString("System", "ErrorLog", "error.log"), text, true);
}

void LogLastError(const std::string& text) {
    const int error = errno;
    LogError(text + " : " + std::strerror(error));
}
