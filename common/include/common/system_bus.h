#pragma once
// Method calls on the system D-Bus (logind, systemd) through sd-bus, loaded
// at run time so that programs start where libsystemd is missing. The bus
// is the one DBUS_SYSTEM_BUS_ADDRESS names, else the machine's. Each call
// waits at most kBusCallLimitMs and ends early on a stop request.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace sysbus {

inline constexpr int kBusCallLimitMs = 5000;

// An argument of D-Bus type "o".
struct ObjectPath {
    std::string path;
};

// One argument of a call: D-Bus "b", "u", "s" or "o".
using BusValue = std::variant<bool, std::uint32_t, std::string, ObjectPath>;

// Reads a successful reply from its start (the message's sd-bus read
// functions through SdBusLibrary); false marks the reply as unreadable.
using ReplyReader = std::function<bool(sd_bus_message* message)>;

struct BusTarget {
    std::string service;
    std::string path;
    std::string interface;
};

struct BusReply {
    bool ok = false;
    // The first string or object path of the reply, when it has one.
    std::string text;
    // On failure: the D-Bus error name, its message, and an errno value.
    std::string errorName;
    std::string errorText;
    int errorNumber = 0;

    // "name: message", for logs.
    std::string Describe() const;
};

class SystemBus {
  public:
    // Connects; on failure Connected() is false and Problem() says why.
    SystemBus();
    ~SystemBus();
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    bool Connected() const { return m_bus != nullptr; }
    const std::string& Problem() const { return m_problem; }

    BusReply Call(const BusTarget& target, const std::string& method,
                  const std::vector<BusValue>& arguments = {});
    // The same with the reply read by `reader` instead of into `text`.
    BusReply Call(const BusTarget& target, const std::string& method,
                  const std::vector<BusValue>& arguments, const ReplyReader& reader);
    // A string property (org.freedesktop.DBus.Properties.Get).
    BusReply GetStringProperty(const BusTarget& target, const std::string& property);

  private:
    ::sd_bus* m_bus = nullptr;
    std::string m_problem;
};

}  // namespace sysbus
