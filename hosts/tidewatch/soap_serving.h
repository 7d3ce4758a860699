#pragma once
// tidewatch --soap: the daemon's schedule served to remote schedulers.
#include <memory>

#include "options.h"

class CScheduler;

namespace tidewatch {

class SoapServing {
  public:
    SoapServing();
    ~SoapServing();
    // Starts serving `scheduler` as the options say; false (after saying
    // why) when there is no control password or the address cannot be had.
    bool Start(const Options& options, CScheduler& scheduler);
    // The schedule served from now on (after a reload).
    void Serve(CScheduler& scheduler);
    void Stop();

  private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace tidewatch
