#pragma once
// Cancels a running ODBC statement when a stop is requested: a watcher
// thread for the life of the object, since the statement call itself blocks
// the caller's thread inside the driver. Destroy it as soon as the call
// returns.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "odbc_library.h"

class OdbcCancelWatch {
  public:
    // `check`, when set, is a further reason to cancel (asked on the
    // watcher thread).
    OdbcCancelWatch(const OdbcLibrary& odbc, SQLHSTMT statement, std::function<bool()> check);
    ~OdbcCancelWatch();
    OdbcCancelWatch(const OdbcCancelWatch&) = delete;
    OdbcCancelWatch& operator=(const OdbcCancelWatch&) = delete;

    // True when the watcher cancelled the statement.
    bool Cancelled() const;

  private:
    void Watch();

    const OdbcLibrary& m_odbc;
    SQLHSTMT m_statement;
    std::function<bool()> m_check;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_cancelled{false};
    std::thread m_thread;
};
