#pragma once
// The daemon's remote control: the control protocol and the finger service
// for the schedule it runs, and storing the control password.
#include <memory>

#include "options.h"

class CScheduler;
class CSchedulerFingerServer;

namespace tidewatch {

class RemoteControl {
  public:
    explicit RemoteControl(const Options& options);
    ~RemoteControl();

    // Serves `scheduler` on the services the options ask for (again after a
    // reload, on the ports bound the first time); false when the control
    // port cannot be bound.
    bool Start(CScheduler& scheduler);
    // Ends every connection; the scheduler may go afterwards.
    void Stop();

  private:
    void StartFinger(CScheduler& scheduler);

    Endpoint m_control;
    Endpoint m_finger;
    std::unique_ptr<CSchedulerFingerServer> m_fingerServer;
};

// --set-control-password: reads one line from stdin (without echo on a
// terminal) and stores it as the control secret.
int SetControlPassword();

}  // namespace tidewatch
