/*
 * Forwards each dialog call to a window-system host loaded from a library, or to the embedded
 * headless host when no display is reachable or loading fails. Loading is tried at most once: on
 * the first modal dialog, progress window or due stop icon. Calls that need an existing window,
 * such as progress updates, beeps and event pumping, do nothing until a host is loaded. Modal
 * dialogs run through KeepingForeground, which gives the focus back to the window that had it.
 * ShowStopIcon only schedules the icon, and ProcessEvents shows it once a second has passed.
 */
#include "dialogs/on_demand_dialog_host.h"

#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/dynamic_library.h"

namespace {

// A run shorter than this never shows the stop icon.
constexpr std::chrono::seconds kStopIconDelay{1};

// Loads the dialog library from beside the engine's own library (or the
// library path) and asks it for its host.
IDialogHost* LoadDialogLibrary() {
    std::vector<std::string> names;
    const std::string beside =
        platform::DirectoryOfLoadedCode(reinterpret_cast<const void*>(&GetDialogHost));
    // The directory is found from the address of GetDialogHost's code. The bare name that follows
    // lets the loader's search path decide.
    if (!beside.empty()) names.push_back(beside + "/" + kDialogLibraryName);
    names.emplace_back(kDialogLibraryName);
    const platform::DynamicLibrary& library = platform::OptionalLibrary(names);
    if (!library.Loaded()) {
        COVEngine::OVLogError("Dialogs cannot be shown, answered Cancel instead: %s",
                              library.LastError().c_str());
        return nullptr;
    }
    const auto create = library.Function<CreateDialogHostFunction>(kCreateDialogHostSymbol);
    // A library that lacks the factory symbol, or whose factory returns null, is treated like a
    // missing library: the caller gets null.
    IDialogHost* host = create ? create() : nullptr;
    if (!host)
        COVEngine::OVLogError("Dialogs cannot be shown on this display, answered Cancel instead");
    return host;
}

// A display the environment names and that answers. Without a name nothing
// is tried, so runs without a display (the scheduler's) log no failure.
bool DisplayReachable() {
    return platform::DisplayNamed() && platform::DisplayAvailable();
}

}  // namespace

IDialogHost& COnDemandDialogHost::Dialogs() {
    if (!m_triedLoading) {
        // The flag is set before the attempt, so a skipped or failed load is never retried and
        // later calls keep getting the headless host.
        m_triedLoading = true;
        if (DisplayReachable()) m_loaded = LoadDialogLibrary();
    }
    // The cast gives both branches of the conditional operator the same type, IDialogHost&.
    return m_loaded ? *m_loaded : static_cast<IDialogHost&>(m_headless);
}

template <typename Show>
auto COnDemandDialogHost::KeepingForeground(Show show) {
    IDialogHost& host = Dialogs();
    // Dialogs() runs first, so on the first dialog the library is already loaded when Loaded() is
    // asked. With the headless host, previous stays kNoWindow and no window is reactivated.
    const HWND previous = Loaded() ? platform::ActiveWindow() : kNoWindow;
    auto answer = show(host);
    // The result of ActivateWindow is ignored: the dialog's answer is returned whether or not the
    // focus came back.
    if (previous != kNoWindow) platform::ActivateWindow(previous);
    return answer;
}

int COnDemandDialogHost::MessageBox(const MessageBoxRequest& request) {
    return KeepingForeground([&](IDialogHost& host) { return host.MessageBox(request); });
}

int COnDemandDialogHost::InputBox(const std::string& prompt, const std::string& caption,
                                  bool password, std::string& answer) {
    return KeepingForeground(
        [&](IDialogHost& host) { return host.InputBox(prompt, caption, password, answer); });
}

int COnDemandDialogHost::ChooseFromList(const std::string& prompt, const std::string& caption,
                                        const std::vector<std::string>& items, int& chosen) {
    return KeepingForeground(
        [&](IDialogHost& host) { return host.ChooseFromList(prompt, caption, items, chosen); });
}

int COnDemandDialogHost::ChooseDateTime(const std::string& prompt, const std::string& caption,
                                        DateTimeParts parts, DialogDateTime& chosen) {
    return KeepingForeground(
        [&](IDialogHost& host) { return host.ChooseDateTime(prompt, caption, parts, chosen); });
}

int COnDemandDialogHost::ChoosePrinter(const std::string& prompt, const std::string& caption,
                                       const std::vector<std::string>& printers, int preselected,
                                       int& chosen) {
    return KeepingForeground([&](IDialogHost& host) {
        return host.ChoosePrinter(prompt, caption, printers, preselected, chosen);
    });
}

int COnDemandDialogHost::ChooseDrive(const std::string& prompt, const std::string& caption,
                                     const std::vector<DriveRow>& drives, int& chosen) {
    return KeepingForeground(
        [&](IDialogHost& host) { return host.ChooseDrive(prompt, caption, drives, chosen); });
}

int COnDemandDialogHost::ChooseDirectory(const std::string& start, std::string& chosen) {
    return KeepingForeground([&](IDialogHost& host) { return host.ChooseDirectory(start, chosen); });
}

int COnDemandDialogHost::ChooseFile(const std::string& directory, const std::string& mask,
                                    std::string& chosen) {
    return KeepingForeground(
        [&](IDialogHost& host) { return host.ChooseFile(directory, mask, chosen); });
}

void COnDemandDialogHost::ShowVariables(const std::vector<VariableRow>& variables) {
    KeepingForeground([&](IDialogHost& host) {
        // The lambda returns 0 only to give the template's auto return a type, and the value is
        // discarded.
        host.ShowVariables(variables);
        return 0;
    });
}

// The progress window is the one dialog that must load the library; the
// others need a window that exists already.
void COnDemandDialogHost::ProgressShow(const ProgressStyle& style) {
    Dialogs().ProgressShow(style);
}
void COnDemandDialogHost::ProgressHide() {
    // Without a loaded host no progress window can exist, so these calls are dropped and
    // ProgressCancelled reads false.
    if (Loaded()) Loaded()->ProgressHide();
}
void COnDemandDialogHost::ProgressDescription(const std::string& text, const std::string& title) {
    if (Loaded()) Loaded()->ProgressDescription(text, title);
}
void COnDemandDialogHost::ProgressLimits(long low, long high) {
    if (Loaded()) Loaded()->ProgressLimits(low, high);
}
void COnDemandDialogHost::ProgressIndex(long index) {
    if (Loaded()) Loaded()->ProgressIndex(index);
}
bool COnDemandDialogHost::ProgressCancelled() {
    return Loaded() ? Loaded()->ProgressCancelled() : false;
}

void COnDemandDialogHost::ShowStopIcon(const std::string& tooltip) {
    m_iconWanted = true;
    // Clearing m_iconChecked allows one new look for the tray. Nothing is shown here:
    // ProcessEvents shows the icon once it is due.
    m_iconChecked = false;
    m_iconTooltip = tooltip;
    m_iconWantedSince = std::chrono::steady_clock::now();
}

void COnDemandDialogHost::HideStopIcon() {
    m_iconWanted = false;
    // The loaded host is asked to hide the icon only if this object showed it, and hiding never
    // loads the library.
    if (m_iconShown && Loaded()) Loaded()->HideStopIcon();
    m_iconShown = false;
}

void COnDemandDialogHost::ShowDeferredStopIcon() {
    // Set first, so a missing display or tray is checked once per schedule rather than on every
    // pump.
    m_iconChecked = true;
    // Without a tray there is nothing to click: signals still stop the run.
    if (!DisplayReachable() || !platform::SystemTrayExists()) return;
    IDialogHost& host = Dialogs();
    // Dialogs() may have fallen back to the headless host, which shows no icon. In that case
    // m_iconShown stays false.
    if (!Loaded()) return;
    host.ShowStopIcon(m_iconTooltip);
    m_iconShown = true;
}

void COnDemandDialogHost::ProcessEvents() {
    // Example: after a schedule at time t, pumps at t+0.4 s do nothing, and the first pump at or
    // after t+1 s makes the single attempt.
    if (m_iconWanted && !m_iconChecked &&
        std::chrono::steady_clock::now() - m_iconWantedSince >= kStopIconDelay)
        ShowDeferredStopIcon();
    // Pumping on its own never loads the library; only the deferred icon above can trigger a load.
    if (Loaded()) Loaded()->ProcessEvents();
}

void COnDemandDialogHost::Beep(unsigned icon) {
    // Beep stays silent until some dialog has loaded the library.
    if (Loaded()) Loaded()->Beep(icon);
}
