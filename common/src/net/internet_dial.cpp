#include "common/internet_dial.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include "../bus/sd_bus_library.h"
#include "common/system_bus.h"

namespace {

using sysbus::BusReply;
using sysbus::BusTarget;
using sysbus::ObjectPath;
using sysbus::SdBusLibrary;

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* kNoObject = "/";
constexpr std::uint32_t kStateConnectedGlobal = 70;
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

const BusTarget kManager{kService, kManagerPath, kService};
const BusTarget kSettings{kService, kSettingsPath, std::string(kService) + ".Settings"};

struct Profile {
    std::string path;
    std::string id;
    bool autoconnect = true;  // NetworkManager's default
};

// The active connections this process started, for the hang-up.
std::mutex g_activeMutex;
std::vector<std::string> g_activated;

DialResult Failure(std::uint32_t code, std::string problem) {
    return DialResult{false, code, std::move(problem)};
}

// What the bus answers when no program owns NetworkManager's name.
constexpr const char* kServiceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
constexpr const char* kNameHasNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";

DialResult BusFailure(const BusReply& reply, const std::string& what) {
    const std::uint32_t code = reply.errorNumber > 0 ? static_cast<std::uint32_t>(reply.errorNumber)
                                                     : static_cast<std::uint32_t>(EIO);
    if (reply.errorName == kServiceUnknown || reply.errorName == kNameHasNoOwner)
        return Failure(code, "NetworkManager is not running: nothing answers as " +
                                 std::string(kService) + " on the system bus");
    return Failure(code, what + ": " + reply.Describe());
}

std::string Unreachable(const sysbus::SystemBus& bus) {
    return "NetworkManager cannot be reached on the system bus: " + bus.Problem();
}

bool ReadObjectPaths(sd_bus_message* message, std::vector<std::string>& paths) {
    const SdBusLibrary& sd = SdBusLibrary::Get();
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
    if (sd.messagePeekType(message, &type, &contents) <= 0) return false;
    if (name == "id" && contents && std::string(contents) == "s") {
        const char* id = nullptr;
        return sd.messageRead(message, "v", "s", &id) > 0 && (profile.id = id ? id : "", true);
    }
    if (name == "autoconnect" && contents && std::string(contents) == "b") {
        int on = 1;
        return sd.messageRead(message, "v", "b", &on) > 0 && (profile.autoconnect = on != 0, true);
    }
    return sd.messageSkip(message, "v") >= 0;
}

// One setting name and its a{sv} of the a{sa{sv}} GetSettings gives.
bool ReadSetting(const SdBusLibrary& sd, sd_bus_message* message, Profile& profile) {
    const char* setting = nullptr;
    if (sd.messageRead(message, "s", &setting) <= 0) return false;
    if (!setting || std::string(setting) != "connection")
        return sd.messageSkip(message, "a{sv}") >= 0;
    if (sd.messageEnterContainer(message, 'a', "{sv}") < 0) return false;
    int entered = 0;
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
    while ((entered = sd.messageEnterContainer(message, 'e', "sa{sv}")) > 0) {
        if (!ReadSetting(sd, message, profile) || sd.messageExitContainer(message) < 0)
            return false;
    }
    return entered == 0 && sd.messageExitContainer(message) >= 0;
}

bool ListProfiles(sysbus::SystemBus& bus, std::vector<Profile>& profiles, DialResult& failure) {
    std::vector<std::string> paths;
    const BusReply listed = bus.Call(kSettings, "ListConnections", {},
                                     [&](sd_bus_message* m) { return ReadObjectPaths(m, paths); });
    if (!listed.ok) {
        failure = BusFailure(listed, "NetworkManager did not list its connections");
        return false;
    }
    for (const std::string& path : paths) {
        Profile profile{path, "", true};
        const BusTarget target{kService, path, std::string(kService) + ".Settings.Connection"};
        const BusReply read = bus.Call(target, "GetSettings", {},
                                       [&](sd_bus_message* m) { return ReadSettings(m, profile); });
        if (read.ok) profiles.push_back(profile);
    }
    return true;
}

// The profile to dial: by name, or the default one.
const Profile* ChooseProfile(const std::vector<Profile>& profiles, const std::string& name) {
    for (const Profile& profile : profiles)
        if (name.empty() ? profile.autoconnect : profile.id == name) return &profile;
    return name.empty() && !profiles.empty() ? &profiles.front() : nullptr;
}

std::uint32_t ReadUnsignedProperty(sysbus::SystemBus& bus, const char* property, BusReply& reply) {
    std::uint32_t value = 0;
    reply = bus.Call({kService, kManagerPath, kPropertiesInterface}, "Get", {kService, property},
                     [&](sd_bus_message* m) {
                         return SdBusLibrary::Get().messageRead(m, "v", "u", &value) > 0;
                     });
    return value;
}

std::string ReadPathProperty(sysbus::SystemBus& bus, const char* property, BusReply& reply) {
    std::string path;
    reply = bus.Call({kService, kManagerPath, kPropertiesInterface}, "Get", {kService, property},
                     [&](sd_bus_message* m) {
                         const char* text = nullptr;
                         const bool read = SdBusLibrary::Get().messageRead(m, "v", "o", &text) > 0;
                         if (read && text) path = text;
                         return read;
                     });
    return path;
}

}  // namespace

DialResult SafeInternetDialup(const char* connection) {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    const std::string name = connection ? connection : "";
    std::vector<Profile> profiles;
    DialResult failure;
    if (!ListProfiles(bus, profiles, failure)) return failure;
    const Profile* chosen = ChooseProfile(profiles, name);
    if (!chosen)
        return Failure(ENOENT, name.empty()
                                   ? "NetworkManager has no connection to dial"
                                   : "NetworkManager has no connection named \"" + name + "\"");
    const BusReply activated =
        bus.Call(kManager, "ActivateConnection",
                 {ObjectPath{chosen->path}, ObjectPath{kNoObject}, ObjectPath{kNoObject}});
    if (!activated.ok) return BusFailure(activated, "activating \"" + chosen->id + "\" failed");
    std::lock_guard lock(g_activeMutex);
    g_activated.push_back(activated.text);
    return DialResult{true, 0, {}};
}

DialResult SafeInternetHangup() {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    std::vector<std::string> active;
    {
        std::lock_guard lock(g_activeMutex);
        active.swap(g_activated);
    }
    if (active.empty()) {
        BusReply reply;
        const std::string primary = ReadPathProperty(bus, "PrimaryConnection", reply);
        if (!reply.ok) return BusFailure(reply, "NetworkManager's primary connection is unknown");
        if (primary.empty() || primary == kNoObject)
            return Failure(ENOTCONN, "no connection is active");
        active.push_back(primary);
    }
    DialResult result{true, 0, {}};
    for (const std::string& path : active) {
        const BusReply reply = bus.Call(kManager, "DeactivateConnection", {ObjectPath{path}});
        if (!reply.ok && result.ok) result = BusFailure(reply, "deactivating " + path + " failed");
    }
    return result;
}

DialResult SafeInternetIsConnected() {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    BusReply reply;
    const std::uint32_t state = ReadUnsignedProperty(bus, "State", reply);
    if (!reply.ok) return BusFailure(reply, "NetworkManager's state cannot be read");
    return DialResult{state == kStateConnectedGlobal, 0, {}};
}
