#include "odbc_cancel_watch.h"

#include <chrono>

#include "platform/stop_request.h"

namespace {

// How often the stop flag is looked at: it is set from a signal handler,
// which cannot wake a condition variable.
constexpr std::chrono::milliseconds kStopPollInterval{50};

}  // namespace

OdbcCancelWatch::OdbcCancelWatch(const OdbcLibrary& odbc, SQLHSTMT statement,
                                 std::function<bool()> check)
    : m_odbc(odbc),
      m_statement(statement),
      m_check(std::move(check)),
      m_thread([this] { Watch(); }) {}

OdbcCancelWatch::~OdbcCancelWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}

bool OdbcCancelWatch::Cancelled() const {
    return m_cancelled.load();
}

void OdbcCancelWatch::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_finished) {
        if (platform::StopRequested() || (m_check && m_check())) {
            m_cancelled = true;
            // SQLCancel is the one call ODBC allows on a statement that is
            // busy on another thread. It does nothing to a statement that
            // has not started yet, so it is repeated until the call ends.
            m_odbc.cancel(m_statement);
        }
        m_done.wait_for(lock, kStopPollInterval);
    }
}
