// What the main window's own commands do: files, shortcuts, logs, help,
// QuickStart, and the commands that add one macro command.
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include "app/data_directory.h"
#include "app/external_editor.h"
#include "browser/orvdt_tree.h"
#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "frame/desktop_shortcut.h"
#include "frame/main_frame.h"
#include "frame/main_frame_impl.h"
#include "frame/toolbar_table.h"
#include "frame/welcome_dlg.h"
#include "options/dlg_property_sheet.h"
#include "view/orvdl_view.h"
#include "wizard/email_wizard.h"

namespace {

// Qt filter syntax: two choices separated by ";;", with the .ov filter first as the one selected.
constexpr const char* kFileFilter = "Orvandel Files (*.ov);;All Files (*)";
constexpr const char* kWelcomeSample = "samples/welcome.ov";
constexpr const char* kInstalledSamples = "/Samples/welcome.ov";

// The QuickStart sample: beside the current directory first, then the
// samples installed with the program.
QString WelcomeSamplePath() {
    // The relative path is resolved against the process's current directory, which is why it is
    // tried before the installed copy.
    if (QFileInfo::exists(kWelcomeSample)) return kWelcomeSample;
    return SuiteDataDirectory() + kInstalledSamples;
}

}  // namespace

void CMainFrame::OnFileNew() {
    // SaveModified answers false for Cancel or a failed save; the document is then left as it is.
    if (!m_impl->document.SaveModified(this)) return;
    m_impl->document.OnNewDocument();
}

void CMainFrame::OnFileOpen() {
    if (!m_impl->document.SaveModified(this)) return;
    // The dialog starts in the folder of the file now open.
    const QString start = QFileInfo(m_impl->document.GetPathName()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), start, kFileFilter);
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CMainFrame::OnFileSave() {
    // The recent list takes the path only after a successful write, which for a new document is
    // the name chosen in Save As.
    if (m_impl->document.DoFileSave(this)) {
        m_impl->recentFiles.Add(m_impl->document.GetPathName());
        UpdateRecentFilesMenu();
    }
}

void CMainFrame::OnFileSaveAs() {
    if (m_impl->document.DoSaveAs(this)) {
        m_impl->recentFiles.Add(m_impl->document.GetPathName());
        UpdateRecentFilesMenu();
    }
}

void CMainFrame::OnOpenRecentFile(const QString& path) {
    if (!m_impl->document.SaveModified(this)) return;
    // OpenDocumentFile has already shown why the open failed; the entry is then dropped so the
    // menu stops offering a file that cannot be read.
    if (OpenDocumentFile(path)) return;
    m_impl->recentFiles.Remove(path);
    UpdateRecentFilesMenu();
}

void CMainFrame::OnCreateShortcut(ShortcutFolder folder) {
    // A shortcut runs the file on disk: a new macro is saved first.
    COrvdlDoc& document = m_impl->document;
    // When the Save As dialog is cancelled or the save fails, no shortcut is made.
    if (document.GetPathName().isEmpty() && !document.DoFileSave(this)) return;
    ShortcutRequest request;
    request.programPath = QCoreApplication::applicationFilePath().toStdString();
    request.macroPath = document.GetPathName().toStdString();
    request.title = document.GetTitle().toStdString();
    // The entry's working directory is the program's folder, not the macro's.
    request.workingDirectory = QCoreApplication::applicationDirPath().toStdString();
    std::string error;
    if (CreateShortcut(folder, request, &error)) {
        statusBar()->showMessage(
            tr("Shortcut created in %1").arg(QString::fromStdString(ShortcutFolderPath(folder))));
        return;
    }
    QMessageBox::critical(this, kCaption,
                          tr("Error creating shortcut\n%1").arg(QString::fromStdString(error)));
}

void CMainFrame::OnHelpNotInstalled() {
    QMessageBox::information(this, kCaption,
                             tr("The help file is not installed. The help box below the macro "
                                "explains the command on the current line."));
}

void CMainFrame::OnAddCommand(int id) {
    if (id == kIdSendEmailWizard) {
        // The wizard's lines go in with append false here; the browser's wizard request passes its
        // own flag instead.
        m_impl->view->InsertLines(AskForEmailLines(this), false);
        return;
    }
    // An id that AddCommandName does not know (null) does nothing.
    if (const char* name = AddCommandName(id)) m_impl->view->AddCommandByName(name);
}

// The browser inserts through the view, as the toolbars do.
void CMainFrame::ConnectBrowser() {
    COrvdtTree* tree = m_impl->tree;
    COrvdlView* view = m_impl->view;
    connect(tree, &COrvdtTree::addCommand, view, &COrvdlView::AddCommandByName);
    connect(tree, &COrvdtTree::insertLines, view, &COrvdlView::InsertLines);
    connect(tree, &COrvdtTree::helpStringChosen, view, &COrvdlView::ShowHelpString);
    // The signal's int argument is ignored: every wizard request from the browser opens the e-mail
    // wizard.
    connect(tree, &COrvdtTree::wizardRequested, this, [this](int, bool append) {
        m_impl->view->InsertLines(AskForEmailLines(this), append);
    });
    connect(tree, &COrvdtTree::editTemplatesRequested, this, &CMainFrame::OnEditTemplates);
    connect(tree, &COrvdtTree::helpRequested, this, &CMainFrame::OnHelpNotInstalled);
    connect(view, &COrvdlView::catalogueItemDropped, tree, &COrvdtTree::InsertItem);
}

void CMainFrame::OnEditTemplates() {
    std::string error;
    if (StartExternalEditor(m_impl->tree->TemplatesPath().toStdString(), &error)) return;
    QMessageBox::warning(this, kCaption,
                         tr("Cannot edit the templates: %1").arg(QString::fromStdString(error)));
}

void CMainFrame::OnSettings() {
    CDlgPropertySheet sheet(this);
    // Colors and font are reloaded only when the sheet is accepted; a cancelled sheet changes
    // nothing in the view.
    if (sheet.exec() != QDialog::Accepted) return;
    m_impl->view->ReloadColors();
    m_impl->view->ReloadFont();
}

void CMainFrame::OnRunningChanged(bool running) {
    // documentActions holds New, Open, Exit and the Recent Files menu, so none of them can replace
    // or close the macro while it runs.
    for (QAction* action : m_impl->documentActions) action->setEnabled(!running);
    statusBar()->showMessage(running ? tr("Running the macro") : tr("Ready"));
}

void CMainFrame::OnQuickStart() {
    CWelcomeDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Three of the choices lead to help that is not installed and show the same notice.
    switch (dialog.Chosen()) {
        case CWelcomeDlg::kGettingStarted:
        case CWelcomeDlg::kWhatsNew:
        case CWelcomeDlg::kHelloWorld:
            OnHelpNotInstalled();
            break;
        case CWelcomeDlg::kWelcomeSample:
            // The sample is loaded and run by the view rather than opened into the document; the
            // window title then shows the sample's path.
            m_impl->view->LoadAndRun(WelcomeSamplePath());
            break;
        case CWelcomeDlg::kNothing:
            break;
    }
}
