/*
 * Writes one event to the journal or to a syslog socket. An explicit socket in the environment
 * wins; otherwise the journal is used when its socket exists, and /dev/log otherwise. The journal
 * path resolves sd_journal_sendv on each write, while the syslog path opens and closes a datagram
 * socket for each event. Every failure returns false with a readable reason in `problem`.
 */
#include "event_log_writer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dynamic_library.h"

namespace {

constexpr const char* kJournalSocket = "/run/systemd/journal/socket";
constexpr const char* kSyslogSocket = "/dev/log";
constexpr const char* kSyslogSocketVariable = "ORVANDEL_SYSLOG_SOCKET";
constexpr int kUserFacility = 1;
constexpr int kFacilityShift = 3;
constexpr std::size_t kTimestampSize = 32;
// Longer syslog datagrams are cut by many daemons anyway.
constexpr std::size_t kMaxSyslogBytes = 8192;

using JournalSendv = int (*)(const struct iovec* iov, int n);

// Either library name is accepted; `problem` is filled only when the library or the function is
// missing.
JournalSendv JournalFunction(std::string& problem) {
    const platform::DynamicLibrary& library =
        platform::OptionalLibrary({"libsystemd.so.0", "libsystemd.so"});
    if (!library.Loaded()) {
        problem = "libsystemd: " + library.LastError();
        return nullptr;
    }
    auto send = library.Function<JournalSendv>("sd_journal_sendv");
    if (!send) problem = "libsystemd has no sd_journal_sendv";
    return send;
}

bool WriteToJournal(const EventRecord& record, std::string& problem) {
    const JournalSendv send = JournalFunction(problem);
    if (!send) return false;
    // The strings must outlive the send call, since the iovecs below point into their buffers.
    const std::vector<std::string> fields = {
        "MESSAGE=" + record.text,
        "PRIORITY=" + std::to_string(record.priority),
        "SYSLOG_IDENTIFIER=" + record.source,
        "EVENT_SOURCE=" + record.source,
        "EVENT_SEVERITY=" + std::to_string(record.severity),
        "EVENT_CATEGORY=" + std::to_string(record.category),
        "EVENT_ID=" + std::to_string(record.eventId),
    };
    std::vector<iovec> parts;
    for (const std::string& field : fields)
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    const int result = send(parts.data(), static_cast<int>(parts.size()));
    if (result >= 0) return true;
    // sd_journal_sendv reports failure as a negative errno value, hence the negation.
    problem = std::string("journal: ") + std::strerror(-result);
    return false;
}

bool WriteToSyslog(const EventRecord& record, const std::string& path, std::string& problem) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, so a path as long as sun_path is rejected; the
    // copy below includes the NUL.
    if (path.size() >= sizeof address.sun_path) {
        problem = "the syslog socket name is too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = std::string("syslog: ") + std::strerror(errno);
        return false;
    }
    const std::string datagram = SyslogDatagram(record);
    // MSG_DONTWAIT: a daemon that reads nothing must not hold the task.
    const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is saved before close can overwrite it.
    const int error = errno;
    close(fd);
    // A short send counts as a failure and is reported as EMSGSIZE.
    if (sent == static_cast<ssize_t>(datagram.size())) return true;
    problem = "syslog (" + path + "): " + std::strerror(sent < 0 ? error : EMSGSIZE);
    return false;
}

bool JournalRunning() {
    struct stat info {};
    // The journal counts as running only when its path exists and is a socket.
    return stat(kJournalSocket, &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string SyslogDatagram(const EventRecord& record) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[kTimestampSize] = {};
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    std::string tag;
    for (char c : record.source)
        tag += (c == ' ' || c == ':' || c == '[' || static_cast<unsigned char>(c) < ' ') ? '_' : c;
    // The priority field is facility × 8 + priority: user (1) with priority 3 gives "<11>". A full
    // example is "<11>Jan  5 09:03:01 My_App[42]: [2:7] text", where %e pads single-digit days
    // with a space.
    std::string datagram =
        "<" + std::to_string((kUserFacility << kFacilityShift) + record.priority) + ">" + stamp +
        " " + tag + "[" + std::to_string(getpid()) + "]: [" + std::to_string(record.category) +
        ":" + std::to_string(record.eventId) + "] ";
    for (char c : record.text) datagram += (static_cast<unsigned char>(c) < ' ') ? ' ' : c;
    // Cut to kMaxSyslogBytes after it is built, so an overlong message loses its tail.
    if (datagram.size() > kMaxSyslogBytes) datagram.resize(kMaxSyslogBytes);
    return datagram;
}

bool WriteEventRecord(const EventRecord& record, std::string& problem) {
    const char* chosen = std::getenv(kSyslogSocketVariable);
    // A non-empty ORVANDEL_SYSLOG_SOCKET bypasses the journal check entirely.
    if (chosen && *chosen) return WriteToSyslog(record, chosen, problem);
    if (JournalRunning()) return WriteToJournal(record, problem);
    return WriteToSyslog(record, kSyslogSocket, problem);
}
