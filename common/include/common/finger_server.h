#pragma once
// CFingerServer: answers finger requests (one line, then the connection is
// closed) on a thread of its own, one further thread per request.
//
// The port (79 by default) and the address it listens on are settings of
// the object: this machine only (127.0.0.1) unless told "0.0.0.0", since the
// answers tell about the scheduler. While the port cannot be bound the
// listener retries every second. At most kMaxRequests are answered at once;
// further connections are closed unanswered.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/simple_thread.h"

class CFingerServer : public CSimpleThread {
  public:
    static constexpr std::size_t kMaxRequestLength = 1023;
    static constexpr std::size_t kMaxRequests = 16;
    // The time a client has to send its whole request.
    static constexpr int kRequestLimitMs = 30000;

    // Adds one received byte to `request`; true when the request is complete
    // (at its CR, which is not kept, or at kMaxRequestLength bytes).
    static bool TakeRequestByte(std::string& request, char byte);

    // Starts listening at once.
    explicit CFingerServer(std::uint16_t port = 79, std::string address = "127.0.0.1");
    ~CFingerServer() override;

    // Sends to the connection whose request the calling thread answers.
    bool printfs(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void InitiateShutdown() override;
    // The port in use once bound (the one asked for, or the one the system
    // chose for port 0); 0 before.
    std::uint16_t BoundPort() const { return m_nBoundPort.load(); }
    // For requests accepted from now on (tests shorten it).
    void SetRequestLimit(int milliseconds) { m_nRequestLimitMs = milliseconds; }
    // The errno of the last failed bind (EACCES for a port below 1024
    // without the right to it); 0 once bound.
    int LastBindError() const { return m_nBindError.load(); }

  protected:
    void Go() override;
    virtual void CommandHandler(const std::string& request);
    // Ends the listener and waits for every request being answered: a
    // derived class whose CommandHandler the requests call does this in its
    // own destructor.
    void StopAndJoinRequests();

  private:
    void Answer(int connection);
    void ReapFinishedRequests();
    int BindWithRetry();

    std::uint16_t m_nPort;
    std::string m_strAddress;
    std::atomic<std::uint16_t> m_nBoundPort{0};
    std::atomic<int> m_nBindError{0};
    std::atomic<int> m_nRequestLimitMs{kRequestLimitMs};
    int m_listenSocket = -1;
    std::mutex m_requestsMutex;
    struct Request {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Request> m_requests;
};
