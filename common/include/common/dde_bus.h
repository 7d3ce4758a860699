#pragma once
// One conversation with a program on D-Bus, the way the DDE commands see it:
// the application is a bus name on the session bus ("system:" before it:
// the system bus), the topic an object path optionally followed by blanks
// and an interface. Commands are method calls (dde_call.h), items are
// properties read and written as text. Every transaction waits at most its
// time-out and ends early on a stop request.
#include <memory>
#include <string>

#include "common/dde_call.h"
#include "common/dde_introspection.h"

struct sd_bus;

namespace ddebus {

enum class Failure {
    kNone,
    kBusUnavailable,  // no libsystemd, or the bus cannot be reached
    kNoPeer,          // no program owns the name, or it has no such object
    kTimedOut,        // no answer within the time-out
    kPeerGone,        // the program left the bus before answering
    kRejected,        // the program answered with an error
    kBadArgument,     // the text cannot be sent (syntax, types, size)
    kTooLarge,        // the answer's text would pass kMaxValueText
    kStopped,         // a stop request ended the wait
    kBusBroken,       // the connection to the bus failed
};

struct Outcome {
    Failure failure = Failure::kNone;
    std::string detail;  // for logs: what failed, with the D-Bus error

    bool Ok() const { return failure == Failure::kNone; }
};

class Conversation {
  public:
    Conversation() = default;
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Connects and asks the object for its introspection data.
    Outcome Open(const std::string& application, const std::string& topic, int timeoutMs);
    void Close();
    bool IsOpen() const { return m_bus != nullptr; }

    // A method call written Interface.Method(args); with `reply`, the
    // answer as text.
    Outcome Call(const std::string& callText, int timeoutMs, std::string* reply = nullptr);
    // Property `item` ("Interface.Name" or "Name") as text, and set.
    Outcome GetProperty(const std::string& item, int timeoutMs, std::string& value);
    Outcome SetProperty(const std::string& item, const std::string& value, int timeoutMs);

  private:
    struct Member {
        std::string interface;
        std::string name;
    };
    Outcome PropertyMember(const std::string& item, Member& member) const;
    Outcome Send(const std::string& interface, const std::string& method,
                 const std::vector<BusArgument>& arguments, int timeoutMs, std::string* reply);
    Outcome TypedArguments(const MethodCall& call, const std::string& interface,
                           std::vector<BusArgument>& arguments) const;

    ::sd_bus* m_bus = nullptr;
    std::string m_name;
    std::string m_path;
    std::string m_interface;
    Introspection m_introspection;
};

}  // namespace ddebus
