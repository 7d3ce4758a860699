// System-information constants (MEMORY_..., DISK_..., USER_NAME, ...) and the
// system values behind the built-in variables, read from Linux.
//
// Memory figures come from /proc/meminfo: "physical" is MemTotal and
// MemAvailable, the "page file" is physical memory plus swap (what the
// system can commit), "virtual" is this process's address space (its
// RLIMIT_AS, or the 47-bit user space of x86-64 when unlimited) less what it
// maps. OS_VERSION names none of the Windows versions here: it is "Linux "
// and the kernel release.
#include "state/system_constants.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/drive_map.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"

namespace {

// Byte counts filled by ReadMemoryStatus; percentUsed is a whole percentage of physical memory in
// use.
struct MemoryStatus {
    std::uint64_t totalPhysical = 0;
    std::uint64_t availPhysical = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t availPageFile = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availVirtual = 0;
    unsigned percentUsed = 0;
};

// The /proc files read here hold a few kilobytes.
constexpr std::size_t kMaxProcFileBytes = std::size_t{1} << 20;

// A "Name:   1234 kB" field of a /proc file, in bytes.
std::uint64_t ProcField(const std::string& path, std::string_view field) {
    // Reads at most kMaxProcFileBytes and scans line by line for the field name followed directly
    // by ':', so a longer name sharing its start never matches. The number is taken as kilobytes:
    // "MemTotal:  16318480 kB" gives 16710123520. An unreadable file, a missing field or an
    // unparsable number gives 0.
    std::string contents;
    if (platform::ReadWholeFile(path, contents, kMaxProcFileBytes) != 0) return 0;
    for (size_t start = 0; start < contents.size();) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, field.size(), field) != 0 || line.size() <= field.size() ||
            line[field.size()] != ':')
            continue;
        unsigned long long value = 0;
        std::sscanf(line.c_str() + field.size() + 1, "%llu", &value);
        return static_cast<std::uint64_t>(value) * 1024;
    }
    return 0;
}

// Each field is a separate read of its file. Page-file figures add swap to physical memory; the
// virtual total is RLIMIT_AS, or 2^47 bytes (128 TiB) when unlimited, and the available part is
// that total less VmSize, floored at 0.
MemoryStatus ReadMemoryStatus() {
    MemoryStatus m;
    m.totalPhysical = ProcField("/proc/meminfo", "MemTotal");
    m.availPhysical = ProcField("/proc/meminfo", "MemAvailable");
    const std::uint64_t swapTotal = ProcField("/proc/meminfo", "SwapTotal");
    const std::uint64_t swapFree = ProcField("/proc/meminfo", "SwapFree");
    m.totalPageFile = m.totalPhysical + swapTotal;
    m.availPageFile = m.availPhysical + swapFree;
    rlimit limit{};
    m.totalVirtual = (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                         ? static_cast<std::uint64_t>(limit.rlim_cur)
                         : (std::uint64_t{1} << 47);
    const std::uint64_t used = ProcField("/proc/self/status", "VmSize");
    m.availVirtual = used < m.totalVirtual ? m.totalVirtual - used : 0;
    // Skips a zero total and an available figure above the total; 16 GiB total with 4 GiB
    // available gives 75.
    if (m.totalPhysical > 0 && m.availPhysical <= m.totalPhysical)
        m.percentUsed =
            static_cast<unsigned>((m.totalPhysical - m.availPhysical) * 100 / m.totalPhysical);
    return m;
}

// Every lookup reads a fresh status; a MEMORY_ name not listed here sets known to false and
// returns an empty string.
std::string MemoryConstant(const std::string& upper, bool& known) {
    const MemoryStatus m = ReadMemoryStatus();
    known = true;
    if (upper == "MEMORY_PERCENTUSED") return std::to_string(m.percentUsed);
    if (upper == "MEMORY_TOTALPHYSICAL") return std::to_string(m.totalPhysical);
    if (upper == "MEMORY_AVAILPHYSICAL") return std::to_string(m.availPhysical);
    if (upper == "MEMORY_TOTALPAGEFILE") return std::to_string(m.totalPageFile);
    if (upper == "MEMORY_AVAILPAGEFILE") return std::to_string(m.availPageFile);
    if (upper == "MEMORY_TOTALVIRTUAL") return std::to_string(m.totalVirtual);
    if (upper == "MEMORY_AVAILVIRTUAL") return std::to_string(m.availVirtual);
    known = false;
    return {};
}

// "DISK_C_SIZE" / "DISK_C_FREE": signed 64-bit bytes of the mapped drive's
// file system; 0 for a drive that is not mapped or cannot be read.
std::string DiskConstant(const std::string& upper, bool& known) {
    // Expects an upper-cased name of 11 characters: index 5 is the drive letter, and the rest from
    // index 6 must be "_SIZE" or "_FREE".
    const std::string_view what = std::string_view(upper).substr(6);
    known = upper.compare(0, 5, "DISK_") == 0 && upper[6] == '_' &&
            (what == "_SIZE" || what == "_FREE");
    if (!known) return {};
    const std::optional<std::string> root = GetDriveDirectory(upper[5]);
    struct statvfs fs {};
    if (!root || ::statvfs(root->c_str(), &fs) != 0) return "0";
    // FREE uses f_bavail, the blocks open to unprivileged users; blocks are scaled by f_frsize, so
    // 1000000 blocks of 4096 bytes give 4096000000, and the product is capped at INT64_MAX.
    const unsigned long long blocks = what == "_SIZE" ? fs.f_blocks : fs.f_bavail;
    const unsigned long long bytes = blocks * fs.f_frsize;
    return std::to_string(static_cast<long long>(
        bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : bytes));
}

// Falls back to plain "Linux" when uname fails.
std::string OsVersion() {
    utsname name{};
    if (::uname(&name) != 0) return "Linux";
    return std::string("Linux ") + name.release;
}

}  // namespace

// The result is cut at the first NUL of the 256-byte buffer; a failed gethostname gives an empty
// string.
std::string COVEngine::ComputerName() {
    std::string name(256, '\0');
    if (::gethostname(name.data(), name.size()) != 0) return {};
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return name;
}

// Looks up the effective user id with a buffer of the sysconf size, or 16384, doubled while
// getpwuid_r reports ERANGE. Without an entry it falls back to the USER environment variable, then
// to an empty string.
std::string COVEngine::UserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<size_t>(size > 0 ? size : 16384), '\0');
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_name) return found->pw_name;
    const char* env = std::getenv("USER");
    return env ? env : "";
}

// A fixed path; nothing is queried.
std::string COVEngine::SystemDirectory() {
    return "/usr/bin";
}

// A fixed path; nothing is queried.
std::string COVEngine::WindowsDirectory() {
    return "/etc";
}

// A quick filter on the first character before any upper-casing: it accepts the exact names in any
// case, any DISK_ name of 11 characters and anything starting with MEMORY_, leaving the finer
// check to TranslateStringIfSystemConstant.
bool MayBeSystemConstant(std::string_view text) {
    constexpr std::string_view kMemoryPrefix = "MEMORY_";
    constexpr std::string_view kDiskPrefix = "DISK_";
    constexpr size_t kDiskConstantLength = 11;  // DISK_C_SIZE
    // Numbers and most words are refused by their first character.
    if (text.empty()) return false;
    switch (ToUpperAscii(text[0])) {
        case 'C':
            return EqualsNoCase(text, "COMPUTER_NAME");
        case 'U':
            return EqualsNoCase(text, "USER_NAME");
        case 'D':
            return EqualsNoCase(text, "DOMAIN_NAME") ||
                   (text.size() == kDiskConstantLength && StartsWithNoCase(text, kDiskPrefix));
        case 'S':
            return EqualsNoCase(text, "SYSTEM_DIR");
        case 'W':
            return EqualsNoCase(text, "WINDOWS_DIR");
        case 'O':
            return EqualsNoCase(text, "OS_VERSION");
        case 'M':
            return StartsWithNoCase(text, kMemoryPrefix);
        default:
            return false;
    }
}

// Text that is not a known constant comes back unchanged, including an unlisted MEMORY_ name or a
// DISK_ name with another suffix; DOMAIN_NAME gives an empty string when no user name is found.
std::string COVEngine::TranslateStringIfSystemConstant(const std::string& text) {
    if (!MayBeSystemConstant(text)) return text;
    const std::string upper = UpperAscii(text);
    if (upper == "COMPUTER_NAME") return ComputerName();
    if (upper == "USER_NAME") return UserName();
    if (upper == "DOMAIN_NAME") {
        std::string user, domain;
        return GetUserDomain(user, domain) ? domain : std::string();
    }
    if (upper == "SYSTEM_DIR") return SystemDirectory();
    if (upper == "WINDOWS_DIR") return WindowsDirectory();
    if (upper == "OS_VERSION") return OsVersion();
    bool known = false;
    if (upper.compare(0, 7, "MEMORY_") == 0) {
        std::string value = MemoryConstant(upper, known);
        if (known) return value;
    }
    // Only names of exactly 11 characters reach DiskConstant, which reads indexes 5 and 6 on the
    // strength of that length.
    if (upper.size() == 11 && upper.compare(0, 5, "DISK_") == 0) {
        std::string value = DiskConstant(upper, known);
        if (known) return value;
    }
    return text;
}
