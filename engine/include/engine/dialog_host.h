#pragma once
// The one door through which the engine shows anything: message boxes,
// prompts, the stop icon, the beep, and the event pump of waits.
//
// Until a window system host is installed (SetDialogHost), the headless host
// answers: each dialog is written to the engine's error log and answered
// Cancel at once, so an unattended run never blocks.
#include <string>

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
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7
};

class IDialogHost {
  public:
    virtual ~IDialogHost() = default;
    // Returns the button code of the answer.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned buttons,
                           unsigned icon) = 0;
    // kIdOk with the answer in `answer`, or kIdCancel.
    virtual int InputBox(const std::string& prompt, const std::string& caption,
                         std::string& answer) = 0;
    // The notification-area icon that stops a macro when clicked.
    virtual void ShowStopIcon(const std::string& tooltip) = 0;
    virtual void HideStopIcon() = 0;
    // Handles pending window-system events (waits call it every 10 ms).
    virtual void ProcessEvents() = 0;
    virtual void Beep(unsigned icon) = 0;
};

class CHeadlessDialogHost final : public IDialogHost {
  public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned buttons,
                   unsigned icon) override;
    int InputBox(const std::string& prompt, const std::string& caption,
                 std::string& answer) override;
    void ShowStopIcon(const std::string&) override {}
    void HideStopIcon() override {}
    void ProcessEvents() override {}
    void Beep(unsigned) override {}
};

// The installed host; the headless one unless another was set.
IDialogHost& GetDialogHost();
// Installs a host (null: the headless one again). The caller keeps it alive.
void SetDialogHost(IDialogHost* host);
