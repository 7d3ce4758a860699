#pragma once
// A private system bus with logind and systemd stand-ins (python3-dbusmock,
// see tests/harness/system_bus), named by DBUS_SYSTEM_BUS_ADDRESS for the
// object's lifetime: the code under test never reaches the machine's own
// logind or systemd.
#include <sys/types.h>

#include <memory>
#include <string>

#include "support/bus_helper.h"

namespace testsupport {

class SystemBusMock {
  public:
    // The logind stand-in's session of this process, and its manager.
    static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/vesk1";
    static constexpr const char* kManagerPath = "/org/freedesktop/login1";
    static constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

    // With `withNetworkManager` NetworkManager's stand-in runs there too.
    explicit SystemBusMock(bool withNetworkManager = false);

    // Empty when the bus did not start.
    const std::string& Address() const { return m_bus.Address(); }
    // The argument lists of the calls of `method` on a logind object so far.
    std::string Calls(const std::string& path, const std::string& method) const;
    // The argument lists of the calls of `method` on systemd's manager.
    std::string SystemdCalls(const std::string& method) const;
    // The process that owns systemd's name now (0: none).
    pid_t SystemdOwner() const;
    // On the stand-in owning systemd's name now: `unit` in ActiveState
    // `state`, added without a change signal, and a Subscribe it records.
    bool AddSystemdUnit(const std::string& unit, const std::string& state) const;
    // `method` answers "access denied" from now on.
    bool Refuse(const std::string& path, const std::string& interface, const std::string& method,
                const std::string& signature) const;
    // GetSessionByPID finds no session from now on.
    bool ForgetSessions() const;

    // NetworkManager's stand-in: a connection profile (its path, empty on
    // failure), the argument lists of the calls of `method` on the manager,
    // and setting a manager property of type "u" or "o".
    std::string AddNetworkConnection(const std::string& id, bool autoconnect) const;
    std::string NetworkManagerCalls(const std::string& method) const;
    bool SetNetworkManagerProperty(const std::string& name, char type,
                                   const std::string& value) const;
    // ActivateConnection from now on: refused ("access denied"), or
    // answered with a connection that is deactivated at once.
    bool RefuseActivation() const;
    bool FailActivation() const;

  private:
    std::string Helper(const std::string& arguments, bool* ok = nullptr) const;

    BusHelper m_bus;
};

}  // namespace testsupport
