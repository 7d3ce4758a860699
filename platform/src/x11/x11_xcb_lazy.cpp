#include "x11_xcb_lazy.h"

#include <array>
#include <string>

#include "platform/dynamic_library.h"

namespace platform::x11 {
namespace {

// Each xcb extension library brings in the core library, so a symbol looked
// up in these handles is found wherever it lives.
const std::array<const DynamicLibrary*, 4>& Libraries() {
    static const std::array<const DynamicLibrary*, 4> libraries{
        &OptionalLibrary({"libxcb-xtest.so.0"}),
        &OptionalLibrary({"libxcb-screensaver.so.0"}),
        &OptionalLibrary({"libxcb-xkb.so.1"}),
        &OptionalLibrary({"libxkbcommon.so.0"}),
    };
    return libraries;
}

}  // namespace

bool XcbAvailable(const char** reason) {
    for (const DynamicLibrary* library : Libraries()) {
        if (library->Loaded()) continue;
        if (reason != nullptr) *reason = library->LastError().c_str();
        return false;
    }
    return true;
}

void* XcbSymbol(const char* name) {
    for (const DynamicLibrary* library : Libraries())
        if (void* address = library->Symbol(name)) return address;
    return nullptr;
}

}  // namespace platform::x11
