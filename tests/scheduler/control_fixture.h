#pragma once
// A scheduler with two tasks served by a control listener on loopback, with
// a control secret in private settings, and clients that talk to it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/remote/control_settings.h"
#include "scheduler/remote/scheduler_comm.h"
#include "scheduler/remote/scheduler_interface.h"
#include "scheduler/tasks/scheduler.h"
#include "support/eventually.h"
#include "support/isolated_settings.h"

namespace controltest {

inline constexpr const char* kSecret = "tide-Secret-42";
inline constexpr const char* kGreeting = "250 Quorvane Scheduler Service Version 1.0 Build 1 ready";
inline constexpr int kReplySeconds = 30;
inline constexpr const char* kNoLine = "<no line>";

// One reply line, or kNoLine when none came within the time.
std::string ReadLine(CSocketIO& client, int seconds = kReplySeconds);
// True when the server closed the connection within the time (whatever it
// still sent is read and dropped).
bool WaitClosed(CSocketIO& client, int seconds = kReplySeconds);
using testsupport::Eventually;

// Adds a task that never fires by itself.
int AddIdleTask(CScheduler& scheduler, const std::string& description);

class ControlServer : public ::testing::Test {
  protected:
    ControlServer();
    ~ControlServer() override;

    void Serve(const ControlSettings& settings = {});
    std::uint16_t Port() const { return m_interface->BoundPort(); }
    // A client past the greeting (checked); with `logOn`, past PASSWORD too.
    std::unique_ptr<CSchedulerComm> Connect(bool logOn = false);
    std::vector<std::string> LogLines();

    testsupport::IsolatedSettings m_settings;
    CScheduler m_scheduler;
    std::unique_ptr<CSchedulerInterface> m_interface;

  private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace controltest
