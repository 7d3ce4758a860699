/*
 * Answers whether a named service is running by asking systemd over the system bus. The name is
 * turned into a unit name, GetUnit gives the unit's object path, and that path's ActiveState
 * property decides. A separate helper tells whether a computer name means this host.
 */
#include "common/service_state.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

#include "common/system_bus.h"
#include "common/text_case.h"

namespace {

constexpr std::size_t kMaxUnitNameLength = 255;
constexpr const char* kUnitCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-_.\\@";
constexpr std::array<const char*, 11> kUnitTypes = {".service", ".socket",    ".target", ".device",
                                                    ".mount",   ".automount", ".swap",   ".timer",
                                                    ".path",    ".slice",     ".scope"};
constexpr const char* kSystemdService = "org.freedesktop.systemd1";
constexpr const char* kSystemdPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";
constexpr const char* kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t length = std::strlen(tail);
    // The text must be longer than the tail, so a name that is just ".service" gets ".service"
    // appended.
    return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

bool HasUnitType(const std::string& name) {
    for (const char* type : kUnitTypes)
        if (EndsWith(name, type)) return true;
    return false;
}

}  // namespace

// Rejects an empty name or any character outside kUnitCharacters. It adds ".service" unless a unit
// suffix is already there, then rejects names longer than 255: 250 letters become 258 characters
// and fail.
std::optional<std::string> SystemdUnitName(const std::string& service) {
    if (service.empty() || service.find_first_not_of(kUnitCharacters) != std::string::npos)
        return std::nullopt;
    std::string unit = HasUnitType(service) ? service : service + ".service";
    if (unit.size() > kMaxUnitNameLength) return std::nullopt;
    return unit;
}

bool IsLocalComputer(const std::string& computer) {
    if (computer.empty() || computer == "." || EqualsNoCase(computer, "localhost")) return true;
    // The array has one byte more than HOST_NAME_MAX, and gethostname is given one byte less than
    // the array, so the zero-filled last byte always ends the name.
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (gethostname(host.data(), host.size() - 1) != 0) return false;
    return EqualsNoCase(computer, host.data());
}

ServiceState QueryServiceState(const std::string& service) {
    ServiceState state;
    const std::optional<std::string> unit = SystemdUnitName(service);
    if (!unit) {
        state.problem = "\"" + service + "\" is not a service name";
        return state;
    }
    sysbus::SystemBus bus;
    const sysbus::BusReply path =
        bus.Call({kSystemdService, kSystemdPath, kManagerInterface}, "GetUnit", {*unit});
    if (!path.ok) {
        // A unit that systemd has not loaded is reported with no problem, leaving the state as
        // constructed.
        if (path.errorName != kNoSuchUnit) state.problem = "systemd: " + path.Describe();
        return state;
    }
    const sysbus::BusReply active =
        bus.GetStringProperty({kSystemdService, path.text, kUnitInterface}, "ActiveState");
    if (!active.ok) {
        state.problem = "systemd: " + active.Describe();
        return state;
    }
    // Only "active" counts as running; states such as "activating" or "reloading" do not.
    state.running = active.text == "active";
    return state;
}
