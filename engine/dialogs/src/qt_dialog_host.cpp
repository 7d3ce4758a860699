/*
 * Implements the engine's dialog host on Qt. Each modal request builds a dialog on the stack,
 * fills it and runs it, and copies the choice to the caller's output only when the answer is
 * kIdOk. The progress window, the download window and the stop icon are members that live between
 * calls. Each update on them pumps the event queue, so the windows repaint and clicks are seen
 * without an event loop of their own. CreateQtDialogHost first ensures a QApplication exists, then
 * hands out one shared host.
 */
#include "qtdialogs/qt_dialog_host.h"

#include <QApplication>

#include "qtdialogs/dir_dialog.h"
#include "qtdialogs/dlg_choose_drive.h"
#include "qtdialogs/dlg_choose_from_list.h"
#include "qtdialogs/dlg_date_time.h"
#include "qtdialogs/dlg_printers.h"
#include "qtdialogs/dlg_progress.h"
#include "qtdialogs/dlg_variables.h"
#include "qtdialogs/download_file_dialog.h"
#include "qtdialogs/input_dlg.h"
#include "qtdialogs/message_box_ex.h"
#include "qtdialogs/qt_application.h"
#include "qtdialogs/stop_icon.h"

namespace {

// Shared by the row choosers: the chosen row is written only on OK, so Cancel leaves the caller's
// value as it was.
int AnswerChosenRow(CPickOneDialog& dialog, int& chosen) {
    const int answer = dialog.DoModal();
    if (answer == kIdOk) chosen = dialog.ChosenRow();
    return answer;
}

}  // namespace

CQtDialogHost::CQtDialogHost() = default;
CQtDialogHost::~CQtDialogHost() = default;

int CQtDialogHost::MessageBox(const MessageBoxRequest& request) {
    // Folds the request's button set, icon and topmost flag by OR into the single style word that
    // CMessageBoxEx splits again with the same masks.
    const unsigned style = (request.buttons & kMbButtonsMask) | (request.icon & kMbIconMask) |
                           (request.topmost ? kMbTopmostStyle : 0u);
    CMessageBoxEx box;
    // These boxes have no owner window, so kNoWindow is passed.
    return box.DoMessageBox(kNoWindow, request.text.c_str(), request.caption.c_str(), style,
                            request.timeoutMs, request.showCountdown ? 1 : 0);
}

int CQtDialogHost::InputBox(const std::string& prompt, const std::string& caption, bool password,
                            std::string& answer) {
    CInputDlg dialog(caption, password);
    dialog.SetPrompt(prompt);
    const int result = dialog.DoModal();
    if (result == kIdOk) answer = dialog.Text();
    return result;
}

int CQtDialogHost::ChooseFromList(const std::string& prompt, const std::string& caption,
                                  const std::vector<std::string>& items, int& chosen) {
    CDlgChooseFromList dialog(caption);
    dialog.SetPrompt(prompt);
    dialog.SetList(items);
    return AnswerChosenRow(dialog, chosen);
}

int CQtDialogHost::ChooseDateTime(const std::string& prompt, const std::string& caption,
                                  DateTimeParts parts, DialogDateTime& chosen) {
    CDlgDateTime dialog(caption);
    dialog.SetPrompt(prompt);
    // The caller's current value goes in, so the pickers start there.
    dialog.SetMoment(chosen, parts);
    const int result = dialog.DoModal();
    if (result == kIdOk) chosen = dialog.Moment();
    return result;
}

int CQtDialogHost::ChoosePrinter(const std::string& prompt, const std::string& caption,
                                 const std::vector<std::string>& printers, int preselected,
                                 int& chosen) {
    CDlgPrinters dialog(caption);
    dialog.SetPrompt(prompt);
    dialog.SetPrinters(printers, preselected);
    return AnswerChosenRow(dialog, chosen);
}

int CQtDialogHost::ChooseDrive(const std::string& prompt, const std::string& caption,
                               const std::vector<DriveRow>& drives, int& chosen) {
    CDlgChooseDrive dialog(caption);
    dialog.SetPrompt(prompt);
    dialog.SetDrives(drives);
    return AnswerChosenRow(dialog, chosen);
}

int CQtDialogHost::ChooseDirectory(const std::string& start, std::string& chosen) {
    return CDirDialog().DoBrowse(start, chosen);
}

int CQtDialogHost::ChooseFile(const std::string& directory, const std::string& mask,
                              std::string& chosen) {
    return CDirDialog().DoChooseFile(directory, mask, chosen);
}

void CQtDialogHost::ShowVariables(const std::vector<VariableRow>& variables) {
    CDlgVariables dialog;
    dialog.SetVariables(variables);
    dialog.DoModal();
}

void CQtDialogHost::ProgressShow(const ProgressStyle& style) {
    // A second ProgressShow keeps the open window and its original style; the new style is
    // ignored.
    if (m_progress) {
        m_progress->BringToFront();
    } else {
        m_progress = std::make_unique<CDlgProgress>(style);
        m_progress->CreateProgressWindow();
    }
    ProcessEvents();
}

void CQtDialogHost::ProgressHide() {
    // Destroying the window is how it is hidden; later updates then do nothing until ProgressShow
    // makes a new one.
    m_progress.reset();
    ProcessEvents();
}

void CQtDialogHost::ProgressDescription(const std::string& text, const std::string& title) {
    if (!m_progress) return;
    // An empty title keeps the current one.
    if (!title.empty()) m_progress->SetTitle(title);
    m_progress->SetDesc(text);
    ProcessEvents();
}

void CQtDialogHost::ProgressLimits(long low, long high) {
    if (!m_progress) return;
    m_progress->SetLimits(low, high);
    ProcessEvents();
}

void CQtDialogHost::ProgressIndex(long index) {
    if (!m_progress) return;
    m_progress->SetIndex(index);
    ProcessEvents();
}

bool CQtDialogHost::ProgressCancelled() {
    ProcessEvents();  // a click on Cancel may still wait in the queue
    return m_progress && m_progress->IsCancelled();
}

void CQtDialogHost::DownloadShow(const std::string& url, const std::string& file) {
    // Replaces any open download window; the old one is destroyed when the unique_ptr is
    // reassigned.
    m_download = std::make_unique<CDownloadFileDialog>(url, file);
    m_download->ShowWithoutFocus();
    ProcessEvents();
}

void CQtDialogHost::DownloadUpdate(std::uint64_t received, std::int64_t total) {
    if (!m_download) return;
    m_download->SetProgress(received, total);
    ProcessEvents();
}

bool CQtDialogHost::DownloadCancelled() {
    ProcessEvents();  // a click on Cancel may still wait in the queue
    return m_download && m_download->IsCancelled();
}

void CQtDialogHost::DownloadHide() {
    m_download.reset();
    ProcessEvents();
}

void CQtDialogHost::ShowStopIcon(const std::string& tooltip) {
    // Made on first use and reused afterwards; HideStopIcon only hides it, so the object stays.
    if (!m_stopIcon) m_stopIcon = std::make_unique<CStopIcon>();
    m_stopIcon->Show(tooltip);
}

void CQtDialogHost::HideStopIcon() {
    if (m_stopIcon) m_stopIcon->Hide();
}

void CQtDialogHost::ProcessEvents() {
    QCoreApplication::processEvents();
}

void CQtDialogHost::Beep(unsigned) {
    QApplication::beep();
}

// Null when no QApplication can be had, such as when no display can be opened; otherwise the same
// host on every call.
IDialogHost* CreateQtDialogHost() {
    if (!qtdialogs::EnsureQtApplication()) return nullptr;
    // Never destroyed: its windows may outlive every other object of the process.
    static CQtDialogHost* const host = new CQtDialogHost;
    return host;
}
