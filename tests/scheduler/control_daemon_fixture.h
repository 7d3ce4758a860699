#pragma once
// tidewatch running a schedule with remote control on loopback, and the
// shell scripts that drive it with real clients (nc, socat, telnet).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tidewatch_fixture.h"

namespace controltest {

inline constexpr const char* kPassword = "pw-Secret-7";

class ControlledTidewatch : public tidewatchtest::Tidewatch {
  protected:
    ~ControlledTidewatch() override;

    // Runs a bash script (at most a minute); its output and error output.
    std::string RunScript(const std::string& script);
    // Stores kPassword with tidewatch --set-control-password.
    void SetPassword();
    // Starts the daemon on the saved schedule with the control protocol and
    // the finger service on free loopback ports, and reads the ports from
    // what it says.
    void StartDaemon(const std::vector<std::string>& extra = {});
    // A finger request sent with nc.
    std::string Finger(const std::string& request);

    std::string m_schedulePath = m_dir.File("schedule.tdw");
    std::string m_output = m_dir.File("daemon.txt");
    pid_t m_daemon = -1;
    std::uint16_t m_controlPort = 0;
    std::uint16_t m_fingerPort = 0;
};

}  // namespace controltest
