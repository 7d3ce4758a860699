#include "support/system_bus_mock.h"

#include <cstdlib>

namespace testsupport {

SystemBusMock::SystemBusMock(bool withNetworkManager)
    : m_bus(VESK_SYSTEM_BUS_SCRIPT,
            withNetworkManager ? std::vector<std::string>{"networkmanager"}
                               : std::vector<std::string>{},
            "DBUS_SYSTEM_BUS_ADDRESS") {}

std::string SystemBusMock::Helper(const std::string& arguments, bool* ok) const {
    return m_bus.Run(arguments, ok);
}

std::string SystemBusMock::SystemdCalls(const std::string& method) const {
    return Helper("systemd-calls '" + method + "'");
}

pid_t SystemBusMock::SystemdOwner() const {
    bool ok = false;
    const std::string pid = Helper("systemd-pid", &ok);
    // A failed query yields 0, the same as no owner; atoi also gives 0 for output that is not a
    // number.
    return ok ? static_cast<pid_t>(std::atoi(pid.c_str())) : 0;
}

bool SystemBusMock::AddSystemdUnit(const std::string& unit, const std::string& state) const {
    return m_bus.Succeeds("systemd-unit '" + unit + "' '" + state + "'");
}

std::string SystemBusMock::Calls(const std::string& path, const std::string& method) const {
    return Helper("calls '" + path + "' '" + method + "'");
}

bool SystemBusMock::Refuse(const std::string& path, const std::string& interface,
                           const std::string& method, const std::string& signature) const {
    return m_bus.Succeeds("refuse '" + path + "' '" + interface + "' '" + method + "' '" +
                          signature + "'");
}

bool SystemBusMock::ForgetSessions() const {
    return m_bus.Succeeds("no-session");
}

}  // namespace testsupport

namespace testsupport {

std::string SystemBusMock::AddNetworkConnection(const std::string& id, bool autoconnect) const {
    bool ok = false;
    std::string path = Helper("nm-add '" + id + "' " + (autoconnect ? "yes" : "no"), &ok);
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return ok ? path : std::string();
}

std::string SystemBusMock::NetworkManagerCalls(const std::string& method) const {
    return Helper("nm-calls '" + method + "'");
}

bool SystemBusMock::SetNetworkManagerProperty(const std::string& name, char type,
                                              const std::string& value) const {
    // type is a single D-Bus type letter: for example, name Foo, type 'u' and value "70" give the
    // arguments nm-set 'Foo' u '70'.
    return m_bus.Succeeds("nm-set '" + name + "' " + std::string(1, type) + " '" + value + "'");
}

bool SystemBusMock::RefuseActivation() const {
    return m_bus.Succeeds("nm-refuse-activation");
}

bool SystemBusMock::FailActivation() const {
    return m_bus.Succeeds("nm-failing-activation");
}

}  // namespace testsupport
