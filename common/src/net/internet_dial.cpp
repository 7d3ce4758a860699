/*
 * Dials, hangs up and checks the internet connection through NetworkManager on the system bus.
 * Each of the three entry points opens its own SystemBus and reports through a DialResult holding
 * an errno-style code and a sentence. A dial lists the profiles, picks one, asks the manager to
 * activate it, records the returned active-connection path in g_activated, and then polls that
 * object's State until it is up, fails, times out or a stop is requested. A hang-up deactivates
 * every recorded path or, when none are recorded, the manager's primary connection.
 */
#include "common/internet_dial.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "network_manager.h"
#include "platform/stop_request.h"

namespace {

using netmgr::Profile;
using sysbus::BusReply;
using sysbus::BusTarget;
using sysbus::ObjectPath;

// The manager State value that SafeInternetIsConnected counts as connected; any other value reads
// as not connected.
constexpr std::uint32_t kStateConnectedGlobal = 70;
// Active connection states.
constexpr std::uint32_t kActivated = 2;
// Any state other than these two, such as one still activating, keeps AwaitActivation polling.
constexpr std::uint32_t kDeactivated = 4;
// How long a dial waits for the connection to come up, and how often it
// looks (and at the stop flag).
constexpr auto kActivationLimit = std::chrono::seconds(90);
// With these values a dial looks at most about 450 times (90 s / 200 ms) before it gives up, plus
// the time each bus call itself takes.
constexpr auto kActivationPoll = std::chrono::milliseconds(200);

// The manager object itself; its interface is named like its service.
const BusTarget kManager{netmgr::kService, netmgr::kManagerPath, netmgr::kService};

// What the bus answers when no program owns NetworkManager's name.
constexpr const char* kServiceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
constexpr const char* kNameHasNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";

// The active connections this process started, for the hang-up.
std::mutex g_activeMutex;
// Each successful ActivateConnection appends here, and SafeInternetHangup takes the whole list at
// once; the mutex guards both sides.
std::vector<std::string> g_activated;

DialResult Failure(std::uint32_t code, std::string problem) {
    return DialResult{false, code, std::move(problem)};
}

DialResult BusFailure(const BusReply& reply, const std::string& what) {
    // The bus's own error number is used when it is positive, else EIO, so a bus failure never
    // carries code 0.
    const std::uint32_t code = reply.errorNumber > 0 ? static_cast<std::uint32_t>(reply.errorNumber)
                                                     : static_cast<std::uint32_t>(EIO);
    // Either error name means the service is absent, which gets a plain message instead of the
    // bus's description.
    if (reply.errorName == kServiceUnknown || reply.errorName == kNameHasNoOwner)
        return Failure(code, "NetworkManager is not running: nothing answers as " +
                                 std::string(netmgr::kService) + " on the system bus");
    return Failure(code, what + ": " + reply.Describe());
}

std::string Unreachable(const sysbus::SystemBus& bus) {
    return "NetworkManager cannot be reached on the system bus: " + bus.Problem();
}

// The profile to dial: by name, or the first that connects automatically,
// else the first.
const Profile* ChooseProfile(const std::vector<Profile>& profiles, const std::string& name) {
    // With no name, the first profile that connects automatically wins; with a name, the first
    // whose id matches exactly, case included. Example: profiles A (autoconnect off) and B (on)
    // give B for an empty name; if both were off, A.
    for (const Profile& profile : profiles)
        if (name.empty() ? profile.autoconnect : profile.id == name) return &profile;
    // A name that matches nothing gives null even when profiles exist, and an empty list always
    // gives null.
    return name.empty() && !profiles.empty() ? &profiles.front() : nullptr;
}

// Waits until the active connection is up, has failed, the limit passes or
// a stop is requested.
DialResult AwaitActivation(sysbus::SystemBus& bus, const std::string& active,
                           const std::string& id) {
    const BusTarget target{netmgr::kService, active, netmgr::kActiveInterface};
    const auto deadline = std::chrono::steady_clock::now() + kActivationLimit;
    for (;;) {
        std::uint32_t state = 0;
        const BusReply reply = netmgr::ReadUnsigned(bus, target, "State", state);
        // An active connection that failed may be gone from the bus already.
        if (!reply.ok || state == kDeactivated)
            return Failure(ENETUNREACH, "\"" + id + "\" did not come up");
        if (state == kActivated) return DialResult{true, 0, {}};
        // Stop and deadline are looked at only after the state, so a connection already up is
        // reported as up even if a stop was requested meanwhile.
        if (platform::StopRequested())
            return Failure(ECANCELED, "stopped while \"" + id + "\" was coming up");
        if (std::chrono::steady_clock::now() >= deadline)
            return Failure(ETIMEDOUT, "\"" + id + "\" did not come up in time");
        std::this_thread::sleep_for(kActivationPoll);
    }
}

}  // namespace

DialResult SafeInternetDialup(const char* connection) {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    // A null connection name means choose automatically, as an empty name does.
    const std::string name = connection ? connection : "";
    std::vector<Profile> profiles;
    const BusReply listed = netmgr::ListProfiles(bus, profiles);
    // Only a failed listing is an error here; profiles whose settings could not be read are simply
    // absent from the list.
    if (!listed.ok) return BusFailure(listed, "NetworkManager did not list its connections");
    const Profile* chosen = ChooseProfile(profiles, name);
    if (!chosen)
        return Failure(ENOENT, name.empty()
                                   ? "NetworkManager has no connection to dial"
                                   : "NetworkManager has no connection named \"" + name + "\"");
    // The reply's text is taken as the new active connection's path and is both recorded and
    // polled.
    const BusReply activated = bus.Call(
        kManager, "ActivateConnection",
        {ObjectPath{chosen->path}, ObjectPath{netmgr::kNoObject}, ObjectPath{netmgr::kNoObject}});
    if (!activated.ok) return BusFailure(activated, "activating \"" + chosen->id + "\" failed");
    {
        // Recorded before the wait, so a later hang-up deactivates it even when the wait failed,
        // timed out or was stopped.
        std::lock_guard lock(g_activeMutex);
        g_activated.push_back(activated.text);
    }
    return AwaitActivation(bus, activated.text, chosen->id);
}

DialResult SafeInternetHangup() {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    std::vector<std::string> active;
    {
        std::lock_guard lock(g_activeMutex);
        // Swapping empties the shared list, so each recorded path is tried by one hang-up only,
        // even when its deactivation fails.
        active.swap(g_activated);
    }
    // When this process recorded nothing, the hang-up falls back to what NetworkManager reports as
    // its primary connection.
    if (active.empty()) {
        std::string primary;
        const BusReply reply = netmgr::ReadObjectPath(bus, kManager, "PrimaryConnection", primary);
        if (!reply.ok) return BusFailure(reply, "NetworkManager's primary connection is unknown");
        if (primary.empty() || primary == netmgr::kNoObject)
            return Failure(ENOTCONN, "no connection is active");
        active.push_back(primary);
    }
    DialResult result{true, 0, {}};
    for (const std::string& path : active) {
        const BusReply reply = bus.Call(kManager, "DeactivateConnection", {ObjectPath{path}});
        // Every path is tried; only the first failure is kept, and later ones are dropped.
        if (!reply.ok && result.ok) result = BusFailure(reply, "deactivating " + path + " failed");
    }
    return result;
}

DialResult SafeInternetIsConnected() {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Failure(ENOTCONN, Unreachable(bus));
    std::uint32_t state = 0;
    const BusReply reply = netmgr::ReadUnsigned(bus, kManager, "State", state);
    if (!reply.ok) return BusFailure(reply, "NetworkManager's state cannot be read");
    // Not connected is returned as ok false with code 0, so callers tell it from a bus failure by
    // the code.
    return DialResult{state == kStateConnectedGlobal, 0, {}};
}
