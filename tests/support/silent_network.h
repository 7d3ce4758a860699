#pragma once
// Runs code on a thread of its own inside a fresh network namespace with
// only loopback (up), which may ignore every ICMP echo request: an address
// there never answers, and no packet leaves the machine. Needs CAP_SYS_ADMIN
// (root, as CI runs); otherwise the code does not run and Run says why.
#include <functional>
#include <string>

namespace testsupport {

// The address inside the namespace that never answers a ping.
inline constexpr const char* kSilentAddress = "127.0.0.1";

struct PrivateNetwork {
    // Loopback answers pings (else every echo request is ignored).
    bool answersEcho = false;
    // Every group may open ICMP datagram sockets (net.ipv4.ping_group_range
    // of the namespace), so that root uses one instead of a raw socket.
    bool pingSocketsForAll = false;
};

// Runs `body` inside a fresh namespace set up as asked and waits for it;
// false with `why` set when the namespace could not be made (the caller
// skips then). Name lookups there reach no name server: nothing is routed.
bool RunInPrivateNetwork(const std::function<void()>& body, std::string& why,
                         PrivateNetwork setup = {});

// Runs `body` where kSilentAddress never answers.
inline bool RunInSilentNetwork(const std::function<void()>& body, std::string& why) {
    return RunInPrivateNetwork(body, why, {});
}

}  // namespace testsupport
