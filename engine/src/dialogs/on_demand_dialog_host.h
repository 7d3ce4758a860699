#pragma once
// The default dialog host. A macro run that shows no dialog never loads the
// window-system toolkit: the dialog library is loaded the first time a
// dialog is shown, and only when a display can be reached; otherwise (or
// when the library cannot be loaded) the headless host answers.
//
// The stop icon waits as well: it is shown once a run has lasted a second
// and only when the desktop has a system tray, so that short runs and
// unattended ones stay as light as a small C++ program.
#include <chrono>
#include <string>

#include "engine/dialog_host.h"
#include "platform/window_handle.h"

class COnDemandDialogHost final : public IDialogHost {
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
    void ProgressShow(const ProgressStyle& style) override;
    void ProgressHide() override;
    void ProgressDescription(const std::string& text, const std::string& title) override;
    void ProgressLimits(long low, long high) override;
    void ProgressIndex(long index) override;
    bool ProgressCancelled() override;
    void ShowStopIcon(const std::string& tooltip) override;
    void HideStopIcon() override;
    void ProcessEvents() override;
    void Beep(unsigned icon) override;

  private:
    // The window-system host, loaded on first use; the headless one when
    // there is no display or the library cannot be loaded.
    IDialogHost& Dialogs();
    // The loaded host, or null while nothing has been loaded.
    IDialogHost* Loaded() const { return m_loaded; }
    void ShowDeferredStopIcon();

    // Runs a modal dialog and gives the focus back to the window that had
    // it, so that the program the macro drives keeps the keyboard.
    template <typename Show>
    auto KeepingForeground(Show show);

    CHeadlessDialogHost m_headless;
    IDialogHost* m_loaded = nullptr;
    bool m_triedLoading = false;

    bool m_iconWanted = false;
    bool m_iconShown = false;
    bool m_iconChecked = false;  // the tray was looked for during this run
    std::string m_iconTooltip;
    std::chrono::steady_clock::time_point m_iconWantedSince;
};
