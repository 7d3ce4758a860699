/*
 * Reads NetworkManager connection profiles and single properties over the system bus, parsing
 * replies with the sd-bus message calls that SdBusLibrary offers. ListProfiles asks the Settings
 * object for its connection paths, then calls GetSettings on each and walks the nested a{sa{sv}}
 * reply down to the "connection" setting to fill the profile's id and autoconnect flag. The
 * property readers call Get on the standard Properties interface and unpack a variant of the
 * expected type. Each parser returns false as soon as a read, enter, peek, skip or exit call
 * fails.
 */
#include "network_manager.h"

#include "../bus/sd_bus_library.h"

namespace netmgr {

namespace {

using sysbus::BusReply;
using sysbus::BusTarget;
using sysbus::SdBusLibrary;

constexpr const char* kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
const BusTarget kSettings{kService, kSettingsPath, std::string(kService) + ".Settings"};

bool ReadObjectPaths(sd_bus_message* message, std::vector<std::string>& paths) {
    const SdBusLibrary& sd = SdBusLibrary::Get();
    // The reply body is a single array of object paths.
    if (sd.messageEnterContainer(message, 'a', "o") < 0) return false;
    const char* path = nullptr;
    while (sd.messageRead(message, "o", &path) > 0) paths.emplace_back(path ? path : "");
    return sd.messageExitContainer(message) >= 0;
}

// One "key": variant pair of the "connection" setting.
bool ReadConnectionEntry(const SdBusLibrary& sd, sd_bus_message* message, Profile& profile) {
    const char* key = nullptr;
    if (sd.messageRead(message, "s", &key) <= 0) return false;
    const std::string name = key ? key : "";
    char type = 0;
    const char* contents = nullptr;
    // The variant's type is peeked first, so only an id of type s or an autoconnect of type b is
    // read; every other entry, including a known key with an unexpected type, is skipped.
    if (sd.messagePeekType(message, &type, &contents) <= 0) return false;
    const std::string held = contents ? contents : "";
    if (name == "id" && held == "s") {
        const char* id = nullptr;
        if (sd.messageRead(message, "v", "s", &id) <= 0) return false;
        profile.id = id ? id : "";
        return true;
    }
    if (name == "autoconnect" && held == "b") {
        int on = 1;
        if (sd.messageRead(message, "v", "b", &on) <= 0) return false;
        profile.autoconnect = on != 0;
        return true;
    }
    return sd.messageSkip(message, "v") >= 0;
}

// One setting name and its a{sv} of the a{sa{sv}} GetSettings gives.
bool ReadSetting(const SdBusLibrary& sd, sd_bus_message* message, Profile& profile) {
    const char* setting = nullptr;
    if (sd.messageRead(message, "s", &setting) <= 0) return false;
    // Settings other than "connection", and a null setting name, are skipped whole, so only that
    // one setting fills the profile.
    if (!setting || std::string(setting) != "connection")
        return sd.messageSkip(message, "a{sv}") >= 0;
    if (sd.messageEnterContainer(message, 'a', "{sv}") < 0) return false;
    int entered = 0;
    // Entering a dict entry returns 0 after the last one; a negative return stops the loop and
    // makes the check after it return false.
    while ((entered = sd.messageEnterContainer(message, 'e', "sv")) > 0) {
        if (!ReadConnectionEntry(sd, message, profile) || sd.messageExitContainer(message) < 0)
            return false;
    }
    return entered == 0 && sd.messageExitContainer(message) >= 0;
}

bool ReadSettings(sd_bus_message* message, Profile& profile) {
    const SdBusLibrary& sd = SdBusLibrary::Get();
    if (sd.messageEnterContainer(message, 'a', "{sa{sv}}") < 0) return false;
    int entered = 0;
    // The same end rule as in ReadSetting: only a return of 0 counts as a clean end of the array.
    while ((entered = sd.messageEnterContainer(message, 'e', "sa{sv}")) > 0) {
        if (!ReadSetting(sd, message, profile) || sd.messageExitContainer(message) < 0)
            return false;
    }
    return entered == 0 && sd.messageExitContainer(message) >= 0;
}

}  // namespace

BusReply ListProfiles(sysbus::SystemBus& bus, std::vector<Profile>& profiles) {
    std::vector<std::string> paths;
    const BusReply listed = bus.Call(kSettings, "ListConnections", {},
                                     [&](sd_bus_message* m) { return ReadObjectPaths(m, paths); });
    if (!listed.ok) return listed;
    for (const std::string& path : paths) {
        // A profile starts with autoconnect true and an empty id, so settings that lack either key
        // leave these values.
        Profile profile{path, "", true};
        const BusTarget target{kService, path, std::string(kService) + ".Settings.Connection"};
        const BusReply read = bus.Call(target, "GetSettings", {},
                                       [&](sd_bus_message* m) { return ReadSettings(m, profile); });
        // A profile whose GetSettings call fails is dropped. The listing's reply is what is
        // returned, so ListProfiles succeeds even if no profile could be read.
        if (read.ok) profiles.push_back(profile);
    }
    return listed;
}

BusReply ReadUnsigned(sysbus::SystemBus& bus, const BusTarget& target, const char* property,
                      std::uint32_t& value) {
    // Get receives the target's own interface and the property name as its two arguments.
    return bus.Call({target.service, target.path, kPropertiesInterface}, "Get",
                    {target.interface, property}, [&](sd_bus_message* m) {
                        // The variant is read as u; a property of another type makes the read fail
                        // and the lambda return false.
                        return SdBusLibrary::Get().messageRead(m, "v", "u", &value) > 0;
                    });
}

BusReply ReadObjectPath(sysbus::SystemBus& bus, const BusTarget& target, const char* property,
                        std::string& value) {
    return bus.Call({target.service, target.path, kPropertiesInterface}, "Get",
                    {target.interface, property}, [&](sd_bus_message* m) {
                        const char* text = nullptr;
                        if (SdBusLibrary::Get().messageRead(m, "v", "o", &text) <= 0) return false;
                        value = text ? text : "";
                        return true;
                    });
}

}  // namespace netmgr
