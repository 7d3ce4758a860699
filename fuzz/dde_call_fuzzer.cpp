// Method calls, literals and signatures as a macro or a peer may write
// them: any bytes parse or fail with a reason, never crash; a parsed call
// has a plain method name; a literal that converts to a type gives a value
// of that type; a signature that splits is the concatenation of its parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/dde_call.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckCall(std::string_view text) {
    ddebus::MethodCall call;
    std::string error;
    if (!ddebus::ParseMethodCall(text, call, error)) {
        Check(!error.empty());
        return;
    }
    Check(!call.method.empty() && call.method.find('.') == std::string::npos);
    for (const ddebus::Literal& literal : call.arguments) {
        ddebus::BusArgument argument;
        std::string why;
        if (ddebus::ToBusArgument(literal, "v", argument, why))
            Check(argument.boxed && argument.type == ddebus::InferredType(literal));
    }
}

void CheckLiteral(const std::string& text) {
    static constexpr const char* kTypes[] = {"s", "o", "g", "b", "d", "y", "n",  "q",
                                             "i", "u", "x", "t", "v", "h", "as", ""};
    for (const char* type : kTypes) {
        ddebus::BusArgument argument;
        std::string error;
        if (ddebus::TextToBusArgument(text, type, argument, error)) {
            Check(std::string_view(type) == "v" || argument.type == type[0]);
        } else {
            Check(!error.empty());
        }
    }
}

void CheckSignature(std::string_view signature) {
    std::vector<std::string> types;
    if (!ddebus::SplitSignature(signature, types)) return;
    std::string joined;
    for (const std::string& type : types) {
        Check(!type.empty());
        joined += type;
    }
    Check(joined == signature);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckCall(text);
    CheckLiteral(text);
    CheckSignature(text);
    return 0;
}
