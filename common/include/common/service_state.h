#pragma once
// Whether a system service runs, asked of systemd over the system bus.
#include <optional>
#include <string>

// The unit a service name means: the name itself when it ends in a unit
// type (".service", ".socket", ".timer", ...), else name + ".service";
// nothing for a name systemd would refuse (empty, too long, other
// characters than letters, digits and ":-_.\@").
std::optional<std::string> SystemdUnitName(const std::string& service);

// True for an empty name, ".", "localhost" and this machine's own name.
bool IsLocalComputer(const std::string& computer);

struct ServiceState {
    bool running = false;
    // Set when the question could not be answered (bad name, no bus,
    // refused); `running` is then false.
    std::string problem;
};

// Asks systemd for the unit's ActiveState; "active" is running. A unit
// systemd has not loaded is not running.
ServiceState QueryServiceState(const std::string& service);
