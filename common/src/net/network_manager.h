#pragma once
// NetworkManager's objects on the system bus, as the dial-up functions use
// them: its connection profiles and its properties.
#include <cstdint>
#include <string>
#include <vector>

#include "common/system_bus.h"

namespace netmgr {

inline constexpr const char* kService = "org.freedesktop.NetworkManager";
inline constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
// The path NetworkManager uses for "no object".
inline constexpr const char* kNoObject = "/";

struct Profile {
    std::string path;
    std::string id;
    bool autoconnect = true;  // NetworkManager's default
};

// Every profile whose settings could be read, in NetworkManager's order.
sysbus::BusReply ListProfiles(sysbus::SystemBus& bus, std::vector<Profile>& profiles);

// A property of type "u" or "o" of an object of NetworkManager.
sysbus::BusReply ReadUnsigned(sysbus::SystemBus& bus, const sysbus::BusTarget& target,
                              const char* property, std::uint32_t& value);
sysbus::BusReply ReadObjectPath(sysbus::SystemBus& bus, const sysbus::BusTarget& target,
                                const char* property, std::string& value);

}  // namespace netmgr
