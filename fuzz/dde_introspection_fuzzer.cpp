// Introspection data as a peer on the bus may send it: any bytes are read
// or refused with a reason, never crash; whatever is read can be looked up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/dde_call.h"
#include "common/dde_introspection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    ddebus::Introspection introspection;
    std::string error;
    if (!ddebus::ParseIntrospection(xml, introspection, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& [interface, info] : introspection.interfaces) {
        for (const auto& [method, signature] : info.methodInputs) {
            std::string found;
            if (!introspection.MethodInputs(interface, method, found) || found != signature)
                std::abort();
            std::vector<std::string> types;
            ddebus::SplitSignature(signature, types);
            introspection.InterfaceOfMethod("", method);
        }
        for (const auto& [property, type] : info.properties) {
            if (introspection.InterfaceOfProperty(interface, property) != interface) std::abort();
            introspection.InterfaceOfProperty("", property);
        }
    }
    return 0;
}
