/*
 * Runs a test body on a worker thread that first moves into a new network namespace, brings its
 * loopback interface up, then writes the requested switches under /proc/sys/net. Each setup step
 * reports a failure in why, with the errno text. The body runs only when every step succeeded, so
 * the returned flag tells the caller whether it ran at all.
 */
#include "support/silent_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

const char* const kEchoIgnoreSwitches[] = {"/proc/sys/net/ipv4/icmp_echo_ignore_all",
                                           "/proc/sys/net/ipv6/icmp/echo_ignore_all"};

// A UDP socket serves only as a handle for the interface ioctls. The flags are read, IFF_UP is
// added and they are written back, so the other flags stay as they were.
bool BringLoopbackUp(std::string& why) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!up) why = std::string("bringing lo up: ") + std::strerror(errno);
    close(fd);
    return up;
}

constexpr const char* kPingGroupRange = "/proc/sys/net/ipv4/ping_group_range";
// ping_group_range takes a lowest and a highest group id, and this pair spans every group.
constexpr const char* kAllGroups = "0 2147483647";

// /proc/sys/net shows the namespace of the thread that opens it.
bool WriteSwitch(const char* path, const std::string& value) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    if (fd >= 0) close(fd);
    return written;
}

bool Configure(const PrivateNetwork& setup, std::string& why) {
    if (!setup.answersEcho) {
        // IPv6 may be off in the kernel; IPv4 must work.
        if (!WriteSwitch(kEchoIgnoreSwitches[0], "1")) {
            why = std::string(kEchoIgnoreSwitches[0]) + ": " + std::strerror(errno);
            return false;
        }
        WriteSwitch(kEchoIgnoreSwitches[1], "1");
    }
    if (setup.pingSocketsForAll && !WriteSwitch(kPingGroupRange, kAllGroups)) {
        why = std::string(kPingGroupRange) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool RunInPrivateNetwork(const std::function<void()>& body, std::string& why,
                         PrivateNetwork setup) {
    // Set by the worker just before the body runs and read only after join, which orders the
    // worker's write before this thread's read.
    bool ran = false;
    // unshare affects only the calling thread: the test's own thread stays
    // in the machine's namespace.
    std::thread worker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            why = std::string("cannot make a network namespace (unshare -n): ") +
                  std::strerror(errno);
            return;
        }
        if (!BringLoopbackUp(why) || !Configure(setup, why)) return;
        ran = true;
        body();
    });
    worker.join();
    return ran;
}

}  // namespace testsupport
