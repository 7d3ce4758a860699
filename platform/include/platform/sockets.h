#pragma once
// TCP over POSIX sockets: connecting, listening, and waits that a stop event
// can cut short.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/event.h"

struct sockaddr;

namespace platform {

// Connects to a host (name or dotted address) and port; the socket, or -1
// with `error` set to an errno (or EHOSTUNREACH when the name is unknown).
int ConnectTcp(const std::string& host, std::uint16_t port, int& error);

// A listening socket with address reuse on `address` ("0.0.0.0" for all,
// "127.0.0.1" for this machine only); -1 with `error` on failure. Port 0
// picks a free port: see LocalPort.
int ListenTcp(const std::string& address, std::uint16_t port, int backlog, int& error);

std::uint16_t LocalPort(int socket);

enum class WaitResult { Ready, TimedOut, Stopped, Failed };

// Waits until the socket can be read, the time runs out (-1: never), or the
// stop event is set (when one is given).
WaitResult WaitReadable(int socket, int timeoutMs, const Event* stop);

// Sends every byte (no SIGPIPE); false when the connection failed.
bool SendAll(int socket, const void* data, std::size_t size);

// Ends what this side sends with a FIN, then reads and drops what the peer
// still sends until it closes, `limitMs` have passed in all, kMaxDrainBytes
// were read or `stop` is set. Closing with unread input would reset the
// connection, and the peer could lose the end of the last reply.
inline constexpr std::size_t kMaxDrainBytes = 64 * 1024;
void FinishSending(int socket, int limitMs, const Event* stop);

// "address:port" of either end, or empty.
std::string PeerName(int socket);
std::string SockName(int socket);
// The address alone ("127.0.0.1", "::1"): of a socket's peer, or of an IPv4
// or IPv6 socket address; empty for other kinds.
std::string PeerHost(int socket);
std::string HostOf(const sockaddr* address);

void CloseSocket(int& socket);

}  // namespace platform
