#pragma once
// Dial-up on Linux: NetworkManager's connections over the system bus.
//
// SafeInternetDialup(name) activates the connection profile whose name
// (its "id") is `name`; a null or empty name activates the first profile
// NetworkManager lists that connects automatically, else its first profile.
// SafeInternetHangup() deactivates the connections this process activated,
// or, when it activated none, NetworkManager's primary connection.
// SafeInternetIsConnected() is true when NetworkManager's State says the
// machine reaches the Internet (NM_STATE_CONNECTED_GLOBAL).
#include <cstdint>
#include <string>

struct DialResult {
    bool ok = false;
    // On failure: an errno value (the bus's, or ENOENT for an unknown
    // connection) and the reason in words.
    std::uint32_t code = 0;
    std::string problem;
};

DialResult SafeInternetDialup(const char* connection);
DialResult SafeInternetHangup();
// ok: connected. A problem is set only when the state could not be read.
DialResult SafeInternetIsConnected();
