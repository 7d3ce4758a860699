#include "dialogs/dialog_library.h"

#include <string>
#include <vector>

#include "engine/engine_module.h"
#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/dynamic_library.h"

namespace {

IDialogHost* g_loaded = nullptr;
bool g_triedLoading = false;

// Loads the dialog library from beside the engine's own library (or the
// library path) and asks it for its host.
IDialogHost* LoadFromLibrary() {
    const platform::DynamicLibrary& library = EngineModule(kDialogLibraryName);
    if (!library.Loaded()) {
        COVEngine::OVLogError("Dialogs cannot be shown, answered Cancel instead: %s",
                              library.LastError().c_str());
        return nullptr;
    }
    const auto create = library.Function<CreateDialogHostFunction>(kCreateDialogHostSymbol);
    IDialogHost* host = create ? create() : nullptr;
    if (!host)
        COVEngine::OVLogError("Dialogs cannot be shown on this display, answered Cancel instead");
    return host;
}

}  // namespace

// Without a display name nothing is tried, so runs without a display (the
// scheduler's) log no failure.
bool DisplayReachable() {
    return platform::DisplayNamed() && platform::DisplayAvailable();
}

IDialogHost* LoadDialogLibrary() {
    if (!g_triedLoading) {
        g_triedLoading = true;
        if (DisplayReachable()) g_loaded = LoadFromLibrary();
    }
    return g_loaded;
}

IDialogHost* LoadedDialogLibrary() {
    return g_loaded;
}
