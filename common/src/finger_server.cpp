/*
 * Runs a small TCP request server. Go binds, retrying each second until stopped, accepts
 * connections, and gives each its own thread, with at most kMaxRequests threads alive. Each thread
 * reads one request up to CR or kMaxRequestLength and answers it through CommandHandler, whose
 * printfs writes to the connection held in the thread-local t_connection. It then drains and
 * closes. m_stopEvent ends the waits in Go, ReadRequest and draining; finished threads are joined
 * as new connections arrive, and the rest on destruction.
 */
#include "common/finger_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <ctime>

#include "common/format_text.h"
#include "common/logging.h"
#include "platform/sockets.h"

namespace {

// The connection that the calling request thread answers.
thread_local int t_connection = -1;

// After the answer: how long what the client still sends (the LF after its
// CR) is read before the connection closes.
constexpr int kDrainLimitMs = 2000;

// The whole request must arrive within `limitMs`: a client sending a byte
// now and then must not hold a request thread for hours.
bool ReadRequest(int connection, const platform::Event& stop, int limitMs, std::string& request) {
    request.clear();
    // One deadline covers the whole request and is recomputed before each byte: with limitMs 5000
    // and 3 s spent, the next wait is at most 2000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || platform::WaitReadable(connection, static_cast<int>(left.count()),
                                                        &stop) != platform::WaitResult::Ready)
            return false;
        char byte = 0;
        // Bytes are read one at a time, so nothing past the CR is consumed. A closed peer (0) or
        // an error ends the request unanswered.
        const ssize_t received = ::recv(connection, &byte, 1, 0);
        if (received <= 0) return false;
        if (CFingerServer::TakeRequestByte(request, byte)) return true;
    }
}

}  // namespace

bool CFingerServer::TakeRequestByte(std::string& request, char byte) {
    // The CR ends the request and is not stored. Otherwise the request ends once it holds
    // kMaxRequestLength bytes, the last byte included.
    if (byte == '\r') return true;
    request += byte;
    return request.size() >= kMaxRequestLength;
}

CFingerServer::CFingerServer(std::uint16_t port, std::string address)
    : m_nPort(port), m_strAddress(std::move(address)) {
    Start();
}

CFingerServer::~CFingerServer() {
    StopAndJoinRequests();
}

void CFingerServer::StopAndJoinRequests() {
    Stop();
    std::lock_guard lock(m_requestsMutex);
    // Every thread is joined and the list cleared, so no joinable std::thread is left to be
    // destroyed.
    for (auto& request : m_requests) request.thread.join();
    m_requests.clear();
}

void CFingerServer::InitiateShutdown() {
    m_stopEvent.Set();
}

bool CFingerServer::printfs(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    // Outside an answer on a request thread, t_connection is -1, so nothing is sent and the result
    // is false.
    return t_connection >= 0 && platform::SendAll(t_connection, text.data(), text.size());
}

int CFingerServer::BindWithRetry() {
    for (;;) {
        int error = 0;
        const int socket = platform::ListenTcp(m_strAddress, m_nPort, 5, error);
        m_nBindError = error;
        if (socket >= 0) return socket;
        // m_nBindError keeps the latest failure; a true result from the one-second wait on the
        // stop event ends retrying with -1.
        if (m_stopEvent.Wait(1000)) return -1;
    }
}

void CFingerServer::Go() {
    m_listenSocket = BindWithRetry();
    if (m_listenSocket < 0) return;
    m_nBoundPort = platform::LocalPort(m_listenSocket);
    while (platform::WaitReadable(m_listenSocket, -1, &m_stopEvent) ==
           platform::WaitResult::Ready) {
        const int connection = ::accept4(m_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // Interrupted or aborted accepts are retried; any other error stops listening and
            // closes the socket.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        // This runs before m_requestsMutex is taken here, because ReapFinishedRequests locks the
        // same mutex.
        ReapFinishedRequests();
        std::lock_guard lock(m_requestsMutex);
        if (m_requests.size() >= kMaxRequests) {
            ::close(connection);
            continue;
        }
        // The flag is shared: the thread marks itself finished, and ReapFinishedRequests reads it
        // through the list entry to know that join will not block.
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_requests.push_back({std::thread([this, connection, done] {
                                  Answer(connection);
                                  *done = true;
                              }),
                              done});
    }
    platform::CloseSocket(m_listenSocket);
}

void CFingerServer::Answer(int connection) {
    std::string request;
    // The limit is loaded atomically, so it may change while requests run.
    if (ReadRequest(connection, m_stopEvent, m_nRequestLimitMs.load(), request)) {
        // t_connection is set only around CommandHandler, so printfs reaches this connection only
        // during the answer.
        t_connection = connection;
        CommandHandler(request);
        t_connection = -1;
        platform::FinishSending(connection, kDrainLimitMs, &m_stopEvent);
    }
    ::close(connection);
}

void CFingerServer::ReapFinishedRequests() {
    std::lock_guard lock(m_requestsMutex);
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (!*it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_requests.erase(it);
    }
}

void CFingerServer::CommandHandler(const std::string& request) {
    if (request.empty()) {
        // "MM/DD/YY HH:MM:SS": the short date, and the time without seconds.
        const std::string stamp = FormatLogStamp(std::time(nullptr));
        // Positions 0-7 of the stamp hold the date, 8 a space, and 9-13 the hours and minutes.
        printfs("%s %s \r\n", stamp.substr(0, 8).c_str(), stamp.substr(9, 5).c_str());
    } else if (request == "status") {
        printfs("Scheduler status.\r\n");
    } else if (request == "tasks") {
        // Any other request gets no reply; the connection is still drained and closed.
        printfs("Scheduler tasks\n");
    }
}
