/*
 * Parses D-Bus introspection XML into a map of interfaces, each holding its methods' input
 * signatures and its properties' types, and answers lookups on that map. ParseIntrospection fills
 * an Introspection. InterfaceOfMethod and InterfaceOfProperty pick the interface that owns a
 * member when the caller names none, and MethodInputs and PropertyType then read the signature or
 * type for that interface and member. Both kinds of query share FindOwner and Lookup, which are
 * told by a pointer to &InterfaceInfo::methodInputs or &InterfaceInfo::properties which map to
 * search.
 */
#include "common/dde_introspection.h"

#include <pugixml.hpp>

namespace ddebus {

namespace {

using Members = std::map<std::string, std::string> InterfaceInfo::*;

// A named interface is returned as given, without checking that it has the member. Otherwise the
// owner must be unique: with "Get" in two interfaces the second hit returns "", and no hit at all
// also gives "".
std::string FindOwner(const Introspection& data, const std::string& interface,
                      const std::string& member, Members members) {
    if (!interface.empty()) return interface;
    std::string owner;
    for (const auto& [name, info] : data.interfaces) {
        if ((info.*members).count(member) == 0) continue;
        if (!owner.empty()) return {};
        owner = name;
    }
    return owner;
}

// False when the interface or the member is not in the data; `value` is written only on success.
bool Lookup(const Introspection& data, const std::string& interface, const std::string& member,
            Members members, std::string& value) {
    const auto found = data.interfaces.find(interface);
    if (found == data.interfaces.end()) return false;
    const auto entry = (found->second.*members).find(member);
    if (entry == (found->second.*members).end()) return false;
    value = entry->second;
    return true;
}

// Concatenates the types of arguments whose direction is "in", an argument with no direction
// counting as "in": arguments (s, in), (u, out) and (i, none) give "si".
std::string InputSignature(const pugi::xml_node& method) {
    std::string signature;
    for (const pugi::xml_node& argument : method.children("arg")) {
        const std::string direction = argument.attribute("direction").as_string("in");
        if (direction == "in") signature += argument.attribute("type").as_string();
    }
    return signature;
}

}  // namespace

std::string Introspection::InterfaceOfMethod(const std::string& interface,
                                             const std::string& member) const {
    return FindOwner(*this, interface, member, &InterfaceInfo::methodInputs);
}

std::string Introspection::InterfaceOfProperty(const std::string& interface,
                                               const std::string& member) const {
    return FindOwner(*this, interface, member, &InterfaceInfo::properties);
}

bool Introspection::MethodInputs(const std::string& interface, const std::string& method,
                                 std::string& signature) const {
    return Lookup(*this, interface, method, &InterfaceInfo::methodInputs, signature);
}

bool Introspection::PropertyType(const std::string& interface, const std::string& property,
                                 std::string& type) const {
    return Lookup(*this, interface, property, &InterfaceInfo::properties, type);
}

// Only <interface> children of the top-level <node> are read, so nested nodes are skipped. A
// repeated interface name adds to the same entry, a repeated member name keeps the last one, and a
// property with no type attribute gets "". `error` is set only on failure.
bool ParseIntrospection(std::string_view xml, Introspection& out, std::string& error) {
    // Reset first, so a failed parse leaves `out` empty.
    out = Introspection();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("the introspection data is not readable: ") + parsed.description();
        return false;
    }
    const pugi::xml_node node = document.child("node");
    if (!node) {
        error = "the introspection data has no <node>";
        return false;
    }
    for (const pugi::xml_node& interface : node.children("interface")) {
        // A member without a name could never be called: left out.
        const std::string name = interface.attribute("name").as_string();
        if (name.empty()) continue;
        InterfaceInfo& info = out.interfaces[name];
        for (const pugi::xml_node& method : interface.children("method"))
            if (*method.attribute("name").as_string())
                info.methodInputs[method.attribute("name").as_string()] = InputSignature(method);
        for (const pugi::xml_node& property : interface.children("property"))
            if (*property.attribute("name").as_string())
                info.properties[property.attribute("name").as_string()] =
                    property.attribute("type").as_string();
    }
    return true;
}

}  // namespace ddebus
