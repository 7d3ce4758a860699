#include "dialogs/dialog_pump.h"

#include <chrono>

#include "dialogs/dialog_library.h"
#include "engine/dialog_host.h"
#include "platform/display.h"

namespace {

// A run shorter than this never shows the stop icon.
constexpr std::chrono::seconds kStopIconDelay{1};

struct StopIconState {
    bool wanted = false;
    bool shown = false;
    bool checked = false;  // the tray was looked for during this run
    std::string tooltip;
    std::chrono::steady_clock::time_point wantedSince;
};

StopIconState g_icon;

void ShowDeferredStopIcon() {
    g_icon.checked = true;
    // Without a tray there is nothing to click: signals still stop the run.
    if (!DisplayReachable() || !platform::SystemTrayExists()) return;
    IDialogHost& host = GetDialogHost();
    if (!ShowsWindows(host)) return;
    host.ShowStopIcon(g_icon.tooltip);
    g_icon.shown = true;
}

}  // namespace

void PumpDialogEvents() {
    if (g_icon.wanted && !g_icon.checked &&
        std::chrono::steady_clock::now() - g_icon.wantedSince >= kStopIconDelay)
        ShowDeferredStopIcon();
    GetLoadedDialogHost().ProcessEvents();
}

void ScheduleStopIcon(const std::string& tooltip) {
    g_icon.wanted = true;
    g_icon.checked = false;
    g_icon.tooltip = tooltip;
    g_icon.wantedSince = std::chrono::steady_clock::now();
}

void RemoveStopIcon() {
    g_icon.wanted = false;
    if (g_icon.shown) GetLoadedDialogHost().HideStopIcon();
    g_icon.shown = false;
}
