#pragma once
// The listener of the control protocol: accepts connections on one address
// and port and serves each with a CSchedulerServer, at most
// ControlSettings::maxConnections at once. A connection over that number is
// told so in one line and closed at once, without a thread of its own.
//
// StartSchedulerInterface / ShutdownSchedulerInterface keep one listener for
// the process (the daemon's); tests may make their own CSchedulerInterface.
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "common/simple_thread.h"
#include "scheduler/remote/control_settings.h"
#include "scheduler/remote/password_guard.h"
#include "scheduler/remote/scheduler_server.h"
#include "scheduler/remote/task_list_cache.h"

class CScheduler;

inline constexpr std::uint16_t kDefaultControlPort = 19111;
// Only this machine can connect unless another address is asked for.
inline constexpr const char* kDefaultControlAddress = "127.0.0.1";

class CSchedulerInterface : public CSimpleThread {
  public:
    // Room for a crowd arriving at once: each is then refused at once,
    // rather than left to retry its connect for many seconds.
    static constexpr int kBacklog = SOMAXCONN;
    // How often ended connections are cleared away while none arrives.
    static constexpr int kReapIntervalMs = 1000;
    // The pause after an accept that failed for want of descriptors.
    static constexpr int kBusyRetryMs = 100;
    static constexpr const char* kRefusal = "421 Too many connections\r\n";

    CSchedulerInterface(CScheduler& scheduler, const ControlSettings& settings,
                        CSchedulerServer::LogFunction log);
    ~CSchedulerInterface() override;

    // Binds (port 0: a free one) and starts accepting; false with `error`.
    bool Listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t BoundPort() const { return m_nBoundPort; }
    // Connections being served now, and those refused over the limit so far.
    std::size_t ConnectionCount();
    std::uint64_t RefusedCount() const { return m_nRefused.load(); }

  protected:
    void Go() override;

  private:
    void Accept();
    void ReapEndedConnections();

    CScheduler& m_scheduler;
    TaskListCache m_tasks;
    PasswordGuard m_guard;
    ControlSettings m_settings;
    CSchedulerServer::LogFunction m_log;
    int m_listenSocket = -1;
    std::uint16_t m_nBoundPort = 0;
    std::atomic<std::uint64_t> m_nRefused{0};
    std::mutex m_serversMutex;
    std::list<std::unique_ptr<CSchedulerServer>> m_servers;
};

// Starts the process's listener for `scheduler` (ending one that runs);
// false with `error` when the address cannot be bound.
bool StartSchedulerInterface(CScheduler& scheduler, const std::string& address, std::uint16_t port,
                             const ControlSettings& settings, CSchedulerServer::LogFunction log,
                             std::string& error);
// The port the process's listener is bound to; 0 when none runs.
std::uint16_t SchedulerInterfacePort();
// Closes the listener and ends every connection it serves.
void ShutdownSchedulerInterface();
