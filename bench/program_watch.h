#pragma once
// The program bench_first_window times: started without a shell, watched
// through a pidfd, ended with SIGTERM and then SIGKILL.
#include <sys/types.h>

#include <string>

#include "first_window_screen.h"

namespace bench {

class Program {
  public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Its standard output and error go to /dev/null unless `verbose`.
    bool Start(char* const* argv, bool verbose, std::string* error);
    Clock::time_point StartTime() const { return m_start; }
    bool Running();
    // Until it used no processor time for a while, at most until `deadline`
    // (then it is taken as it is); false when it ended or we were stopped.
    bool WaitIdle(Clock::time_point deadline);
    bool ResidentKiB(long* kib) const;
    void Stop();

  private:
    bool WaitExit(int milliseconds);
    long ProcessorTicks() const;

    pid_t m_pid = -1;
    int m_pidfd = -1;
    bool m_ended = false;
    Clock::time_point m_start;
};

}  // namespace bench
