/*
 * Listens for control connections and runs one CSchedulerServer per accepted connection. All of
 * them share one scheduler, task-list cache, password guard and settings. Listen binds and starts
 * the listener thread. Its Go loop waits on the socket with a timeout, so ended connections are
 * reaped even when no client arrives. Connections beyond maxConnections get a refusal line and are
 * closed. One process-wide instance is kept in g_interface: StartSchedulerInterface replaces it
 * and ShutdownSchedulerInterface destroys it.
 */
#include "scheduler/remote/scheduler_interface.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sockets.h"

namespace {

std::mutex g_interfaceMutex;
// Read and replaced only under g_interfaceMutex.
std::unique_ptr<CSchedulerInterface> g_interface;

}  // namespace

CSchedulerInterface::CSchedulerInterface(CScheduler& scheduler, const ControlSettings& settings,
                                         CSchedulerServer::LogFunction log)
    : m_scheduler(scheduler), m_tasks(scheduler), m_settings(settings), m_log(std::move(log)) {}

CSchedulerInterface::~CSchedulerInterface() {
    // The listener thread is stopped before the socket it waits on is closed.
    Stop();
    platform::CloseSocket(m_listenSocket);
    std::lock_guard lock(m_serversMutex);
    // Asked all at once, so that none waits for another's stop.
    for (auto& server : m_servers) server->InitiateShutdown();
    m_servers.clear();
}

bool CSchedulerInterface::Listen(const std::string& address, std::uint16_t port,
                                 std::string& error) {
    int failure = 0;
    m_listenSocket = platform::ListenTcp(address, port, kBacklog, failure);
    if (m_listenSocket < 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                std::strerror(failure);
        return false;
    }
    // The bound port is read back, so when port 0 is asked for, the port the system chose is
    // reported.
    m_nBoundPort = platform::LocalPort(m_listenSocket);
    Start();
    return true;
}

std::size_t CSchedulerInterface::ConnectionCount() {
    ReapEndedConnections();
    std::lock_guard lock(m_serversMutex);
    return m_servers.size();
}

void CSchedulerInterface::Go() {
    for (;;) {
        const auto waited = platform::WaitReadable(m_listenSocket, kReapIntervalMs, &m_stopEvent);
        if (waited == platform::WaitResult::Stopped || waited == platform::WaitResult::Failed)
            return;
        // Runs after every timeout too, so finished connections leave the list even when no new
        // client arrives.
        ReapEndedConnections();
        if (waited == platform::WaitResult::Ready) Accept();
    }
}

void CSchedulerInterface::Accept() {
    const int connection = ::accept4(m_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        // Out of descriptors or memory the connection stays queued, and the
        // listener would spin on it: it waits a moment (or for the stop).
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            m_stopEvent.Wait(kBusyRetryMs);
        return;  // else the client gave up already
    }
    std::lock_guard lock(m_serversMutex);
    if (m_servers.size() >= m_settings.maxConnections) {
        ::send(connection, kRefusal, std::strlen(kRefusal), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::close(connection);
        // Only the first refusal is logged. Later refusals only raise the count, so a flood does
        // not fill the log.
        if (m_nRefused++ == 0 && m_log)
            m_log("Control connections over the limit of " +
                  std::to_string(m_settings.maxConnections) + " are refused");
        return;
    }
    m_servers.push_back(std::make_unique<CSchedulerServer>(connection, m_scheduler, m_tasks,
                                                           m_guard, m_settings, m_log));
    // Started while m_serversMutex is still held, so ReapEndedConnections cannot see the new
    // server before it runs.
    m_servers.back()->Start();
}

void CSchedulerInterface::ReapEndedConnections() {
    std::lock_guard lock(m_serversMutex);
    m_servers.remove_if([](const auto& server) { return !server->IsRunning(); });
}

bool StartSchedulerInterface(CScheduler& scheduler, const std::string& address, std::uint16_t port,
                             const ControlSettings& settings, CSchedulerServer::LogFunction log,
                             std::string& error) {
    // Any earlier interface is destroyed first, which closes its listening socket before the new
    // one binds.
    ShutdownSchedulerInterface();
    auto listener = std::make_unique<CSchedulerInterface>(scheduler, settings, std::move(log));
    // On failure g_interface stays empty, so SchedulerInterfacePort reports 0.
    if (!listener->Listen(address, port, error)) return false;
    std::lock_guard lock(g_interfaceMutex);
    g_interface = std::move(listener);
    return true;
}

std::uint16_t SchedulerInterfacePort() {
    std::lock_guard lock(g_interfaceMutex);
    return g_interface ? g_interface->BoundPort() : 0;
}

void ShutdownSchedulerInterface() {
    std::unique_ptr<CSchedulerInterface> ending;
    {
        std::lock_guard lock(g_interfaceMutex);
        // The instance is destroyed when the function returns, after the lock is released, so a
        // slow shutdown does not hold up SchedulerInterfacePort.
        ending = std::move(g_interface);
    }
}
