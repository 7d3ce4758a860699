#pragma once
// CSchedulerFingerServer: answers finger requests about a scheduler: an
// empty request with the date and time, "status" with whether it runs,
// "tasks" with its task list (either word in any case). Anything else gets
// no answer.
#include <cstdint>
#include <string>

#include "common/finger_server.h"

class CScheduler;

inline constexpr std::uint16_t kDefaultFingerPort = 79;

class CSchedulerFingerServer : public CFingerServer {
  public:
    // Starts listening at once on the address and port (see CFingerServer).
    CSchedulerFingerServer(CScheduler& scheduler, std::uint16_t port = kDefaultFingerPort,
                           std::string address = "127.0.0.1");
    ~CSchedulerFingerServer() override;

  protected:
    void CommandHandler(const std::string& request) override;

  private:
    void SendTasks();

    CScheduler& m_scheduler;
};
