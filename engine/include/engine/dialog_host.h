#pragma once
// The one door through which the engine shows anything: message boxes,
// prompts, choosers, the variables list, the progress and download windows,
// the stop icon, the beep, and the event pump of waits.
//
// The default host loads the window-system dialogs (a shared library built
// on Qt) the first time a macro shows one, and only when a display exists.
// Without one, or until a host is installed, the headless host answers:
// each dialog is written to the engine's error log and answered Cancel at
// once, so an unattended run never blocks.
#include <cstdint>
#include <string>
#include <vector>

// Button sets and icons of a message box, and the answers (button codes).
enum MessageBoxButtons : unsigned {
    kMbOk = 0,
    kMbOkCancel = 1,
    kMbAbortRetryIgnore = 2,
    kMbYesNoCancel = 3,
    kMbYesNo = 4,
    kMbRetryCancel = 5,
};
enum MessageBoxIcon : unsigned {
    kMbIconNone = 0x00,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
};
enum DialogResponse : int {
    kIdTimedOut = 0,  // a time-out box closed itself
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned buttons = kMbOk;
    unsigned icon = kMbIconInformation;
    bool topmost = false;
    // 0: no time-out. Otherwise the box closes itself after this time and
    // answers kIdTimedOut; with the countdown on, its title is
    // "<caption> : <seconds left>".
    int timeoutMs = 0;
    bool showCountdown = false;
};

// Which pickers the date and time chooser enables.
enum class DateTimeParts { kDateAndTime, kDateOnly, kTimeOnly };

// A moment as the date and time chooser shows and answers it.
struct DialogDateTime {
    int year = 1970, month = 1, day = 1;  // month and day from 1
    int hour = 0, minute = 0, second = 0;
};

// One row of the drive chooser: "C:" and its type, or "(no connection)".
struct DriveRow {
    std::string drive;
    std::string status;
};

// One row of the variables list.
struct VariableRow {
    std::string name;
    std::string value;
};

struct ProgressStyle {
    bool showBar = true;
    bool topmost = false;
    bool showCancel = false;
};

// Every chooser answers kIdOk (with what was chosen) or kIdCancel (the
// output left as it was). `caption` is the macro's caption.
class IDialogHost {
  public:
    virtual ~IDialogHost() = default;

    // The button code of the answer; kIdTimedOut when a time-out box closed
    // itself; -1 when the box could not be shown.
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    // kIdOk with the text typed in `answer`, or kIdCancel. In password mode
    // the typed characters are not shown.
    virtual int InputBox(const std::string& prompt, const std::string& caption, bool password,
                         std::string& answer) = 0;
    // `chosen`: the 0-based index of the entry taken.
    virtual int ChooseFromList(const std::string& prompt, const std::string& caption,
                               const std::vector<std::string>& items, int& chosen) = 0;
    // The pickers start at `chosen`; the parts not enabled stay as given.
    virtual int ChooseDateTime(const std::string& prompt, const std::string& caption,
                               DateTimeParts parts, DialogDateTime& chosen) = 0;
    // `preselected`: index of the default printer, or -1.
    virtual int ChoosePrinter(const std::string& prompt, const std::string& caption,
                              const std::vector<std::string>& printers, int preselected,
                              int& chosen) = 0;
    virtual int ChooseDrive(const std::string& prompt, const std::string& caption,
                            const std::vector<DriveRow>& drives, int& chosen) = 0;
    // Titled "Select Directory"; starts at `start`.
    virtual int ChooseDirectory(const std::string& start, std::string& chosen) = 0;
    // An open-file dialog in `directory` with the filter
    // "Special Files (<mask>)"; `chosen` is the full path.
    virtual int ChooseFile(const std::string& directory, const std::string& mask,
                           std::string& chosen) = 0;
    // The modal list of variables ("Variable", "Value").
    virtual void ShowVariables(const std::vector<VariableRow>& variables) = 0;

    // The one modeless progress window of the process. ProgressShow gives an
    // open window the focus instead of making another; the others do
    // nothing without a window.
    virtual void ProgressShow(const ProgressStyle& style) = 0;
    virtual void ProgressHide() = 0;
    virtual void ProgressDescription(const std::string& text, const std::string& title) = 0;
    virtual void ProgressLimits(long low, long high) = 0;
    virtual void ProgressIndex(long index) = 0;
    // True once its Cancel button was pressed.
    virtual bool ProgressCancelled() = 0;

    // The modeless window of a running download: where from and where to,
    // the bytes so far (with a bar when the size is known) and a Cancel
    // button that only raises a flag. DownloadShow replaces an open one;
    // the others do nothing without a window.
    virtual void DownloadShow(const std::string& url, const std::string& file) = 0;
    // `total` -1: the size is not known.
    virtual void DownloadUpdate(std::uint64_t received, std::int64_t total) = 0;
    virtual bool DownloadCancelled() = 0;
    virtual void DownloadHide() = 0;

    // The notification-area icon that stops a macro when clicked: it calls
    // CMacro::RequestStopAll.
    virtual void ShowStopIcon(const std::string& tooltip) = 0;
    virtual void HideStopIcon() = 0;
    // Handles pending window-system events (waits call it every 10 ms).
    virtual void ProcessEvents() = 0;
    virtual void Beep(unsigned icon) = 0;
};

// Logs every dialog and answers Cancel at once. There is no progress window
// or download window to update, so those calls do nothing and Cancel is
// never pressed.
class CHeadlessDialogHost final : public IDialogHost {
  public:
    int MessageBox(const MessageBoxRequest& request) override;
    int InputBox(const std::string& prompt, const std::string& caption, bool password,
                 std::string& answer) override;
    int ChooseFromList(const std::string& prompt, const std::string& caption,
                       const std::vector<std::string>& items, int& chosen) override;
    int ChooseDateTime(const std::string& prompt, const std::string& caption, DateTimeParts parts,
                       DialogDateTime& chosen) override;
    int ChoosePrinter(const std::string& prompt, const std::string& caption,
                      const std::vector<std::string>& printers, int preselected,
                      int& chosen) override;
    int ChooseDrive(const std::string& prompt, const std::string& caption,
                    const std::vector<DriveRow>& drives, int& chosen) override;
    int ChooseDirectory(const std::string& start, std::string& chosen) override;
    int ChooseFile(const std::string& directory, const std::string& mask,
                   std::string& chosen) override;
    void ShowVariables(const std::vector<VariableRow>& variables) override;
    void ProgressShow(const ProgressStyle&) override {}
    void ProgressHide() override {}
    void ProgressDescription(const std::string&, const std::string&) override {}
    void ProgressLimits(long, long) override {}
    void ProgressIndex(long) override {}
    bool ProgressCancelled() override { return false; }
    void DownloadShow(const std::string&, const std::string&) override {}
    void DownloadUpdate(std::uint64_t, std::int64_t) override {}
    bool DownloadCancelled() override { return false; }
    void DownloadHide() override {}
    void ShowStopIcon(const std::string&) override {}
    void HideStopIcon() override {}
    void ProcessEvents() override {}
    void Beep(unsigned) override {}
};

// The host that shows a dialog: the one given to SetDialogHost, else the
// window-system dialogs (loaded on the first call, when a display can be
// reached), else the headless host.
IDialogHost& GetDialogHost();
// The same without loading anything: for updates to windows that exist
// already (the progress window, the stop icon) and for the event pump.
IDialogHost& GetLoadedDialogHost();
// False for the headless host, which shows nothing.
bool ShowsWindows(const IDialogHost& host);
// Installs a host (null: the default again). The caller keeps it alive.
void SetDialogHost(IDialogHost* host);

// What the window-system dialog library exports, under this C name:
//   extern "C" IDialogHost* VeskCreateDialogHost();
// It answers null when it cannot open the display. The host lives until the
// process ends.
using CreateDialogHostFunction = IDialogHost* (*)();
inline constexpr const char* kCreateDialogHostSymbol = "VeskCreateDialogHost";
inline constexpr const char* kDialogLibraryName = "libVeskOVDialogs.so";
// The installed suite keeps its loadable modules (dialogs, editor window) in
// this directory under the engine library's own directory.
inline constexpr const char* kModuleDirectoryName = "orvandel";
