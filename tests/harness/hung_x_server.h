#pragma once
// An X display whose server never answers: a listening socket where an X
// server's would be, that takes connections and never writes a byte, as a
// stopped or hung server does.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

class HungXServer {
  public:
    // `onConnection` runs (on a thread of the server's) when a client has
    // connected and sent its first bytes.
    explicit HungXServer(std::function<void()> onConnection = {});
    ~HungXServer();
    HungXServer(const HungXServer&) = delete;
    HungXServer& operator=(const HungXServer&) = delete;

    // The display name, ":N"; empty when no socket could be made.
    const std::string& Display() const { return m_display; }
    int Connections() const { return m_connections.load(); }

  private:
    void Serve();

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::string m_display;
    std::function<void()> m_onConnection;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Waits for a child process within a generous limit; its exit code (or 128 +
// the signal), or nothing when it was still running and had to be killed.
std::optional<int> WaitChildWithin(pid_t pid);

}  // namespace testsupport
