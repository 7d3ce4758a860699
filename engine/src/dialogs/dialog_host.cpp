// The installed dialog host: the one a test or the editor gave, else the
// window-system dialogs, else the headless host.
#include "engine/dialog_host.h"

#include "dialogs/dialog_library.h"

namespace {

CHeadlessDialogHost g_headless;
IDialogHost* g_installed = nullptr;

}  // namespace

IDialogHost& GetDialogHost() {
    if (g_installed) return *g_installed;
    IDialogHost* loaded = LoadDialogLibrary();
    return loaded ? *loaded : g_headless;
}

IDialogHost& GetLoadedDialogHost() {
    if (g_installed) return *g_installed;
    IDialogHost* loaded = LoadedDialogLibrary();
    return loaded ? *loaded : g_headless;
}

bool ShowsWindows(const IDialogHost& host) {
    return &host != &g_headless;
}

void SetDialogHost(IDialogHost* host) {
    g_installed = host;
}
