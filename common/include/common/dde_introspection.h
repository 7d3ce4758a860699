#pragma once
// What a D-Bus object says about itself (org.freedesktop.DBus.Introspectable):
// the input signature of each method and the type of each property, by
// interface. Used to give macro arguments the types a method asks for.
#include <map>
#include <string>
#include <string_view>

namespace ddebus {

struct InterfaceInfo {
    std::map<std::string, std::string> methodInputs;  // method → its "in" signature
    std::map<std::string, std::string> properties;    // property → its type
};

struct Introspection {
    std::map<std::string, InterfaceInfo> interfaces;

    // The interface that has method (or property) `member`: `interface`
    // itself when given, else the only one that has it. Empty when none or
    // more than one has it.
    std::string InterfaceOfMethod(const std::string& interface, const std::string& member) const;
    std::string InterfaceOfProperty(const std::string& interface, const std::string& member) const;
    // The "in" signature of a method; false when the data does not list it.
    bool MethodInputs(const std::string& interface, const std::string& method,
                      std::string& signature) const;
    bool PropertyType(const std::string& interface, const std::string& property,
                      std::string& type) const;
};

// Reads introspection XML; false with `error` when it is no such document.
bool ParseIntrospection(std::string_view xml, Introspection& out, std::string& error);

}  // namespace ddebus
