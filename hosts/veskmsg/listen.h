#pragma once
// veskmsg --listen: prints every message datagram that arrives.
#include <cstdint>

// Listens on `port` of every address (IPv6 and IPv4; 0 picks a free port),
// says "listening on port N" and then prints one line per datagram,
// "<sender address>: <text>", until SIGINT or SIGTERM. The exit code.
int ListenForMessages(std::uint16_t port);
