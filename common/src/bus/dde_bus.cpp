/*
 * Holds one conversation with an object on D-Bus through the libsystemd functions of SdBusLibrary.
 * Open connects to the session bus, or to the system bus for an application written "system:name",
 * introspects the object path and keeps the result in m_introspection. Call, GetProperty and
 * SetProperty use that data to pick interfaces and argument types and then go through Send, which
 * needs an open m_bus. Each failure in Open closes the bus again, and Close clears the
 * introspection along with it.
 */
#include "common/dde_bus.h"

#include <cstring>

#include "dde_transport.h"
#include "sd_bus_library.h"

namespace ddebus {

namespace {

// An application starting with this goes to the system bus; all others go to the session bus.
constexpr std::string_view kSystemPrefix = "system:";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

Outcome Fail(Failure failure, std::string detail) {
    return Outcome{failure, std::move(detail)};
}

BusArgument TextArgument(const std::string& text) {
    BusArgument argument;
    argument.type = 's';
    argument.value = text;
    return argument;
}

// Only blanks and tabs are trimmed; text that is all blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "/path" or "/path interface".
void SplitTopic(const std::string& topic, std::string& path, std::string& interface) {
    // The first run of blanks splits the topic: " /org/a  org.a.Player " gives path "/org/a" and
    // interface "org.a.Player"; without a blank the interface stays empty.
    const std::string trimmed = Trimmed(topic);
    const std::size_t blank = trimmed.find_first_of(" \t");
    path = trimmed.substr(0, blank);
    interface = blank == std::string::npos ? std::string() : Trimmed(trimmed.substr(blank));
}

// "system: org.a" opens the system bus for the name "org.a". The open functions return a negative
// errno on failure, hence strerror(-opened), and bus is set to null so it never holds a bus that
// did not open. A default Outcome means success.
Outcome Connect(const std::string& application, ::sd_bus*& bus, std::string& name) {
    const sysbus::SdBusLibrary& sd = sysbus::SdBusLibrary::Get();
    if (!sd.Usable())
        return Fail(Failure::kBusUnavailable, "libsystemd is not available: " + sd.Problem());
    const bool system = application.compare(0, kSystemPrefix.size(), kSystemPrefix) == 0;
    name = Trimmed(system ? application.substr(kSystemPrefix.size()) : application);
    if (name.empty()) return Fail(Failure::kNoPeer, "no bus name is given");
    const int opened = system ? sd.openSystem(&bus) : sd.openUser(&bus);
    if (opened >= 0) return {};
    bus = nullptr;
    return Fail(Failure::kBusUnavailable, std::string("cannot connect to the ") +
                                              (system ? "system" : "session") +
                                              " bus: " + std::strerror(-opened));
}

}  // namespace

Conversation::~Conversation() {
    Close();
}

// No flush on close: every transaction has had its answer or was given up.
void Conversation::Close() {
    // A second Close returns at once because m_bus is null. Clearing m_introspection keeps a later
    // conversation from using the types of this object.
    if (!m_bus) return;
    const sysbus::SdBusLibrary& sd = sysbus::SdBusLibrary::Get();
    sd.close(m_bus);
    sd.unref(m_bus);
    m_bus = nullptr;
    m_introspection = Introspection();
}

Outcome Conversation::Open(const std::string& application, const std::string& topic,
                           int timeoutMs) {
    // Any conversation already open is ended first, so Open can be called again to switch peers.
    Close();
    SplitTopic(topic, m_path, m_interface);
    Outcome outcome = Connect(application, m_bus, m_name);
    if (!outcome.Ok()) return outcome;
    std::string xml;
    outcome = Transact(m_bus, {m_name, m_path, kIntrospectable, "Introspect"}, {}, timeoutMs, &xml);
    std::string error;
    // The introspection must parse, must list at least one interface, and must include the topic's
    // interface when the topic names one; otherwise Open fails with kNoPeer and closes the bus
    // below.
    if (outcome.Ok() && !ParseIntrospection(xml, m_introspection, error))
        outcome = Fail(Failure::kNoPeer, m_name + " " + m_path + ": " + error);
    else if (outcome.Ok() && m_introspection.interfaces.empty())
        outcome = Fail(Failure::kNoPeer, m_name + " has no object " + m_path);
    else if (outcome.Ok() && !m_interface.empty() &&
             m_introspection.interfaces.count(m_interface) == 0)
        outcome =
            Fail(Failure::kNoPeer, m_name + " " + m_path + " has no interface " + m_interface);
    if (!outcome.Ok()) Close();
    return outcome;
}

Outcome Conversation::Send(const std::string& interface, const std::string& method,
                           const std::vector<BusArgument>& arguments, int timeoutMs,
                           std::string* reply) {
    // Without a bus (never opened, or after a failed Open) nothing is sent.
    if (!m_bus) return Fail(Failure::kNoPeer, "no conversation is open");
    return Transact(m_bus, {m_name, m_path, interface, method}, arguments, timeoutMs, reply);
}

// The arguments in the types the introspection data gives the method;
// without such data, in the types they are written in.
Outcome Conversation::TypedArguments(const MethodCall& call, const std::string& interface,
                                     std::vector<BusArgument>& arguments) const {
    std::string signature;
    std::vector<std::string> types;
    // Without introspection data each literal gets the type it is written in, so 5 goes as 'i' and
    // 'a' as 's'; an empty list has no such type. With data, the signature is split into complete
    // types, and their count must equal the number of arguments.
    if (!m_introspection.MethodInputs(interface, call.method, signature)) {
        for (const Literal& literal : call.arguments) {
            if (InferredType(literal) == 0)
                return Fail(Failure::kBadArgument,
                            "an empty list needs a method that " + m_path + " describes");
            types.emplace_back(1, InferredType(literal));
        }
    } else if (!SplitSignature(signature, types)) {
        return Fail(Failure::kRejected, call.method + " has a malformed signature " + signature);
    } else if (types.size() != call.arguments.size()) {
        return Fail(Failure::kBadArgument, call.method + " takes " + std::to_string(types.size()) +
                                               " arguments (" + signature + "), not " +
                                               std::to_string(call.arguments.size()));
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        std::string error;
        // Arguments are converted in order; the first that does not fit its type ends the call,
        // with its position counted from 1.
        if (!ToBusArgument(call.arguments[i], types[i], arguments.emplace_back(), error))
            return Fail(Failure::kBadArgument,
                        call.method + " argument " + std::to_string(i + 1) + ": " + error);
    }
    return {};
}

// The call names its own interface or takes the topic's. InterfaceOfMethod may settle which
// interface has the method; when it finds none, the wanted name is used unchanged, even if it is
// empty.
Outcome Conversation::Call(const std::string& callText, int timeoutMs, std::string* reply) {
    if (callText.size() > kMaxValueText)
        return Fail(Failure::kBadArgument,
                    "the call is longer than " + std::to_string(kMaxValueText) + " characters");
    MethodCall call;
    std::string error;
    if (!ParseMethodCall(callText, call, error)) return Fail(Failure::kBadArgument, error);
    const std::string wanted = call.interface.empty() ? m_interface : call.interface;
    std::string interface = m_introspection.InterfaceOfMethod(wanted, call.method);
    if (interface.empty()) interface = wanted;
    std::vector<BusArgument> arguments;
    const Outcome typed = TypedArguments(call, interface, arguments);
    if (!typed.Ok()) return typed;
    return Send(interface, call.method, arguments, timeoutMs, reply);
}

// The text after the last dot is the property and the text before it the interface:
// "org.a.Player.Volume" gives interface "org.a.Player" and property "Volume", while a bare
// "Volume" uses the topic's interface. The property type is checked only for interfaces the
// introspection lists.
Outcome Conversation::PropertyMember(const std::string& item, Member& member) const {
    const std::string name = Trimmed(item);
    const std::size_t dot = name.rfind('.');
    member.name = dot == std::string::npos ? name : name.substr(dot + 1);
    const std::string wanted = dot == std::string::npos ? m_interface : name.substr(0, dot);
    member.interface = m_introspection.InterfaceOfProperty(wanted, member.name);
    if (member.name.empty()) return Fail(Failure::kBadArgument, "no property is named");
    if (member.interface.empty())
        return Fail(Failure::kRejected,
                    "no single interface of " + m_path + " has a property " + member.name);
    std::string type;
    if (m_introspection.interfaces.count(member.interface) != 0 &&
        !m_introspection.PropertyType(member.interface, member.name, type))
        return Fail(Failure::kRejected, member.interface + " has no property " + member.name);
    return {};
}

Outcome Conversation::GetProperty(const std::string& item, int timeoutMs, std::string& value) {
    Member member;
    const Outcome found = PropertyMember(item, member);
    if (!found.Ok()) return found;
    // Properties.Get takes the interface and property names as two strings; the reply goes into
    // value.
    return Send(kProperties, "Get", {TextArgument(member.interface), TextArgument(member.name)},
                timeoutMs, &value);
}

Outcome Conversation::SetProperty(const std::string& item, const std::string& value,
                                  int timeoutMs) {
    if (value.size() > kMaxValueText)
        return Fail(Failure::kBadArgument,
                    "the value is longer than " + std::to_string(kMaxValueText) + " characters");
    Member member;
    const Outcome found = PropertyMember(item, member);
    if (!found.Ok()) return found;
    std::string type;
    // Without a known type the value is sent as a string. It is boxed because Properties.Set takes
    // its value as a variant.
    if (!m_introspection.PropertyType(member.interface, member.name, type)) type = "s";
    BusArgument argument;
    std::string error;
    if (!TextToBusArgument(value, type, argument, error))
        return Fail(Failure::kBadArgument, member.name + ": " + error);
    argument.boxed = true;
    return Send(kProperties, "Set",
                {TextArgument(member.interface), TextArgument(member.name), argument}, timeoutMs,
                nullptr);
}

}  // namespace ddebus
