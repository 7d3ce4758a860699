// CPing against this machine's loopback and against private network
// namespaces made by the test: one whose loopback ignores echo requests (an
// address that never answers), one where ICMP datagram sockets are open to
// every group. No packet goes anywhere but loopback.
#include "common/ping.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/stop_request.h"
#include "support/silent_network.h"

namespace {

using testsupport::kSilentAddress;
using testsupport::PrivateNetwork;
using testsupport::RunInPrivateNetwork;
using testsupport::RunInSilentNetwork;

constexpr unsigned long kAnswerLimitMs = 30000;
constexpr unsigned long kSilentWaitMs = 200;
constexpr unsigned long kLongWaitMs = 600000;

bool ContainsText(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Takes CAP_NET_RAW from the calling thread (capabilities are per thread).
bool DropRawSocketCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

struct LoopbackCase {
    const char* target;
    const char* address;
};

void ExpectAnswer(const LoopbackCase& c) {
    CPing ping;
    ASSERT_TRUE(ping.Ping(c.target, kAnswerLimitMs)) << c.target << ": " << ping.GetLastError();
    EXPECT_EQ(ping.GetReply().destination, c.address) << c.target;
    EXPECT_EQ(ping.GetReply().responder, c.address) << c.target;
    EXPECT_GT(ping.GetReply().ttl, 0) << c.target;
    EXPECT_LE(ping.GetReply().ttl, 255) << c.target;
    EXPECT_TRUE(ping.GetLastError().empty()) << c.target;
}

// True when ::1 is there to be pinged (a kernel or container may have
// IPv6 switched off).
bool LoopbackHasIpv6() {
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

void ExpectLoopbackAnswers() {
    ExpectAnswer({"127.0.0.1", "127.0.0.1"});
    ExpectAnswer({"localhost", "127.0.0.1"});  // a name: IPv4 comes first
    if (LoopbackHasIpv6()) ExpectAnswer({"::1", "::1"});
}

}  // namespace

TEST(Ping, LoopbackAnswersWithItsAddressAndTtl) {
    ExpectLoopbackAnswers();
    // The sequence moves on: a second ping is matched to its own answer.
    ExpectLoopbackAnswers();
}

TEST(Ping, DatagramSocketsWhereTheGroupMayUseThem) {
    std::string why;
    const bool ran =
        RunInPrivateNetwork([] { ExpectLoopbackAnswers(); }, why, PrivateNetwork{true, true});
    if (!ran) GTEST_SKIP() << why;
}

TEST(Ping, SilentAddressIsFalseAfterTheTimeOut) {
    std::string why;
    const bool ran = RunInSilentNetwork(
        [] {
            for (const unsigned long timeoutMs : {kSilentWaitMs, 0UL}) {
                CPing ping;
                EXPECT_FALSE(ping.Ping(kSilentAddress, timeoutMs)) << timeoutMs;
                EXPECT_TRUE(ContainsText(ping.GetLastError(), "no answer from"))
                    << ping.GetLastError();
                EXPECT_TRUE(ContainsText(ping.GetLastError(), std::to_string(timeoutMs) + " ms"))
                    << ping.GetLastError();
                EXPECT_TRUE(ping.GetReply().responder.empty());
                EXPECT_EQ(ping.GetReply().destination, kSilentAddress);
            }
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

// Inside the namespace nothing is routed, so no name server is asked.
TEST(Ping, TargetsThatDoNotResolve) {
    std::string why;
    const bool ran = RunInSilentNetwork(
        [] {
            const struct {
                const char* target;
                const char* error;
            } cases[] = {{"no-such-host.invalid", "cannot resolve \"no-such-host.invalid\""},
                         {"", "no host was given"},
                         {nullptr, "no host was given"},
                         {"%s%n%x", "cannot resolve \"%s%n%x\""}};
            for (const auto& c : cases) {
                CPing ping;
                EXPECT_FALSE(ping.Ping(c.target, kSilentWaitMs));
                EXPECT_TRUE(ContainsText(ping.GetLastError(), c.error)) << ping.GetLastError();
            }
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

TEST(Ping, StopRequestEndsTheWait) {
    std::string why;
    const bool ran = RunInSilentNetwork(
        [] {
            std::thread stopper([] { platform::RequestStop(); });
            CPing ping;
            EXPECT_FALSE(ping.Ping(kSilentAddress, kLongWaitMs));
            stopper.join();
            platform::ClearStopRequest();
            EXPECT_TRUE(ContainsText(ping.GetLastError(), "stopped")) << ping.GetLastError();
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

TEST(Ping, WithoutPingSocketsOrRawSocketsTheErrorNamesTheSysctl) {
    std::string why;
    const bool ran = RunInSilentNetwork(
        [] {
            // A fresh namespace lets no group use ICMP datagram sockets.
            ASSERT_TRUE(DropRawSocketCapability());
            CPing ping;
            EXPECT_FALSE(ping.Ping(kSilentAddress, kSilentWaitMs));
            EXPECT_TRUE(ContainsText(ping.GetLastError(), "net.ipv4.ping_group_range"))
                << ping.GetLastError();
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}
