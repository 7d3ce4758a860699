#pragma once
// A private D-Bus daemon run by a harness script ("SCRIPT serve ARGS...",
// which prints the bus address and runs until its input closes), named by an
// environment variable for the object's lifetime so that the code under test
// never reaches the machine's bus. Further "SCRIPT <command>" runs ask the
// script's stand-in services for their state or change their behaviour.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

class BusHelper {
  public:
    // `addressVariable`: DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS.
    BusHelper(std::string script, const std::vector<std::string>& serveArguments,
              const char* addressVariable);
    ~BusHelper();
    BusHelper(const BusHelper&) = delete;
    BusHelper& operator=(const BusHelper&) = delete;

    // Empty when the bus did not start.
    const std::string& Address() const { return m_address; }
    // The output of "SCRIPT <arguments>" (arguments quoted by the caller);
    // `ok`: whether it exited with 0.
    std::string Run(const std::string& arguments, bool* ok = nullptr) const;
    // Whether "SCRIPT <arguments>" exited with 0.
    bool Succeeds(const std::string& arguments) const;

  private:
    std::string m_script;
    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_address;
    std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace testsupport
