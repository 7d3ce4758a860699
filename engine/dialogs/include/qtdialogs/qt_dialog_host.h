/*
 * Declares CQtDialogHost, the IDialogHost built on Qt windows, and CreateQtDialogHost, which hands
 * out the host of this process. Its three members hold the windows that stay open across calls:
 * the progress window, the download window and the stop icon. Each member holds at most one such
 * window at a time. Copying is deleted, so one host alone owns what they hold.
 */
#pragma once
// The window-system dialog host: every dialog of the engine as a Qt window,
// run modally on the calling (macro) thread.
#include <memory>

#include "engine/dialog_host.h"

// Forward declarations are enough because these types appear only inside unique_ptr members. They
// must be complete where the destructor is defined, which is why ~CQtDialogHost is declared here
// and defined out of line.
class CDlgProgress;
class CDownloadFileDialog;
class CStopIcon;

class CQtDialogHost final : public IDialogHost {
  public:
    CQtDialogHost();
    ~CQtDialogHost() override;
    // Deleting the copy operations keeps a second host from ever sharing or taking over the
    // windows held in the members below.
    CQtDialogHost(const CQtDialogHost&) = delete;
    CQtDialogHost& operator=(const CQtDialogHost&) = delete;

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

    // The progress calls share m_progress, the one progress window this host can hold at a time.
    void ProgressShow(const ProgressStyle& style) override;
    void ProgressHide() override;
    void ProgressDescription(const std::string& text, const std::string& title) override;
    void ProgressLimits(long low, long high) override;
    void ProgressIndex(long index) override;
    bool ProgressCancelled() override;

    // The download calls share m_download, the one download window this host can hold at a time.
    void DownloadShow(const std::string& url, const std::string& file) override;
    void DownloadUpdate(std::uint64_t received, std::int64_t total) override;
    bool DownloadCancelled() override;
    void DownloadHide() override;

    // The stop icon lives in m_stopIcon, so showing it again reuses a single notification-area
    // icon.
    void ShowStopIcon(const std::string& tooltip) override;
    void HideStopIcon() override;
    void ProcessEvents() override;
    void Beep(unsigned icon) override;

  private:
    std::unique_ptr<CDlgProgress> m_progress;
    std::unique_ptr<CDownloadFileDialog> m_download;
    std::unique_ptr<CStopIcon> m_stopIcon;
};

// The host of this process, made with the QApplication on first use; null
// when the display cannot be opened.
IDialogHost* CreateQtDialogHost();
