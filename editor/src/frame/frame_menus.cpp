// The main window's menus and toolbars. The view's commands are the view's
// own actions, shown here again; the rest act on the window.
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "common/profile.h"
#include "frame/about_dlg.h"
#include "frame/command_icons.h"
#include "frame/desktop_shortcut.h"
#include "frame/main_frame.h"
#include "frame/main_frame_impl.h"
#include "frame/toolbar_table.h"
#include "view/orvdl_view.h"
#include "view/view_commands.h"

namespace {

// Profile section and key that mark the first start; the set of toolbars shown depends on them.
constexpr const char* kInit = "Init";
constexpr const char* kFirstTimeKey = "FirstTime";
// Minimum window widths in pixels: fewer than kManyBars visible toolbars give 560, three or more
// give 540.
constexpr int kMinWidthFewBars = 560;
constexpr int kMinWidthManyBars = 540;
constexpr int kManyBars = 3;
// Minimum height before the visible toolbars' height is added to it.
constexpr int kMinHeightBase = 360;

// Commands that act on the macro as a whole answer their keys wherever the
// focus is in the window; line commands only while the macro list has it,
// so that the keys of the other pane stay theirs.
bool IsWholeMacroCommand(int id) {
    // These ids get Qt::WindowShortcut when added to a menu; every other id keeps the shortcut
    // context the view gave it.
    return id == kIdRun || id == kIdTestLine || id == kIdDumpVariables || id == kIdPrint ||
           id == kIdExternalEditor;
}

void AddViewActions(QMenu& menu, const COrvdlView& view, std::initializer_list<int> ids) {
    for (const int id : ids) {
        // An id of 0 in the list adds a separator.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = view.Action(id);
        // An id for which the view has no action is skipped.
        if (!action) continue;
        if (IsWholeMacroCommand(id)) action->setShortcutContext(Qt::WindowShortcut);
        menu.addAction(action);
    }
}

QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

void CMainFrame::BuildMenus() {
    BuildFileMenu();
    BuildEditMenus();
    BuildViewMenu();
    BuildCommandsMenu();
    BuildSystemMenu();
    BuildHelpMenu();
}

void CMainFrame::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // New and Open are kept so that they can be disabled while a macro runs.
    QAction* actions[] = {
        file->addAction(StandardIcon(QStyle::SP_FileIcon), tr("&New"), QKeySequence::New, this,
                        &CMainFrame::OnFileNew),
        file->addAction(StandardIcon(QStyle::SP_DialogOpenButton), tr("&Open..."),
                        QKeySequence::Open, this, &CMainFrame::OnFileOpen),
    };
    file->addAction(StandardIcon(QStyle::SP_DialogSaveButton), tr("&Save"), QKeySequence::Save,
                    this, &CMainFrame::OnFileSave);
    file->addAction(tr("Save &As..."), this, &CMainFrame::OnFileSaveAs);
    file->addSeparator();
    // Print is the view's own action, shared with the view rather than copied.
    AddViewActions(*file, *m_impl->view, {kIdPrint});
    QMenu* shortcut = file->addMenu(tr("Create S&hortcut"));
    const std::pair<const char*, ShortcutFolder> folders[] = {
        {"On &Desktop", ShortcutFolder::kDesktop},
        {"On &Start Menu", ShortcutFolder::kStartMenu},
        {"In Start&up Group", ShortcutFolder::kStartupGroup},
        {"In My &Documents", ShortcutFolder::kDocuments},
    };
    for (const auto& [text, folder] : folders)
        shortcut->addAction(tr(text), this, [this, where = folder] { OnCreateShortcut(where); });
    file->addSeparator();
    m_impl->recentMenu = file->addMenu(tr("Recent &Files"));
    // The recent list is loaded before the menu is filled from it.
    m_impl->recentFiles.Load();
    UpdateRecentFilesMenu();
    file->addSeparator();
    // Exit goes through close(), so closeEvent's checks for a running macro and unsaved changes
    // apply to it too.
    QAction* exitAction = file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
    // OnRunningChanged disables exactly these four actions while a macro runs; Save and Save As
    // are not among them.
    m_impl->documentActions = {actions[0], actions[1], exitAction,
                               m_impl->recentMenu->menuAction()};
}

void CMainFrame::BuildEditMenus() {
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    AddViewActions(*edit, *m_impl->view,
                   {kIdUndoDelete,
                    0,
                    kIdCut,
                    kIdCopy,
                    kIdPaste,
                    0,
                    kIdAddLine,
                    kIdEditLine,
                    kIdDeleteLine,
                    kIdDuplicateLine,
                    kIdManualEdit,
                    kIdExternalEditor,
                    0,
                    kIdMoveUp,
                    kIdMoveDown,
                    kIdIndent,
                    kIdUnindent,
                    kIdComment,
                    kIdBlankLine,
                    kIdLabel});
    QMenu* macro = menuBar()->addMenu(tr("&Macro"));
    AddViewActions(*macro, *m_impl->view, {kIdRun, kIdTestLine, kIdDumpVariables});
}

// The fourth menu, which a right click on any bar opens too.
void CMainFrame::BuildViewMenu() {
    // Stays empty here; BuildToolbars fills it with one toggle per toolbar and the status bar
    // toggle, so it has to run after this.
    m_impl->viewMenu = menuBar()->addMenu(tr("&View"));
}

QMenu* CMainFrame::createPopupMenu() {
    // A new menu on each right click, parented to the window, showing the View menu's own actions
    // rather than copies of them.
    auto* menu = new QMenu(this);
    menu->addActions(m_impl->viewMenu->actions());
    return menu;
}

void CMainFrame::BuildCommandsMenu() {
    QMenu* commands = menuBar()->addMenu(tr("&Commands"));
    // Each table entry gets its painted icon and calls OnAddCommand with its id.
    for (const AddCommandEntry& entry : AddCommandEntries())
        commands->addAction(CommandIcon(entry.name), entry.name, this,
                            [this, id = entry.id] { OnAddCommand(id); });
    // The e-mail wizard is appended after the table's entries under the icon name "SendEmail", the
    // same one BuildToolbar uses for it.
    commands->addAction(CommandIcon("SendEmail"), tr("Send e-mail"), this,
                        [this] { OnAddCommand(kIdSendEmailWizard); });
}

void CMainFrame::BuildSystemMenu() {
    QMenu* system = menuBar()->addMenu(tr("&System"));
    QAction* settings = system->addAction(tr("S&ettings..."), this, &CMainFrame::OnSettings);
    settings->setStatusTip(tr("Edit the Orvandel application settings"));
    AddViewActions(*system, *m_impl->view, {kIdFont});
    system->addSeparator();
    // Each item passes the setting's key, which OnOpenLog maps to the file the engine writes.
    system->addAction(tr("&Event log"), this, [this] { OnOpenLog("EventLog"); });
    system->addAction(tr("E&rror log"), this, [this] { OnOpenLog("ErrorLog"); });
    system->addAction(tr("&Trace file"), this, [this] { OnOpenLog("TraceLog"); });
}

void CMainFrame::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    // Four help items lead to the same not-installed notice.
    help->addAction(tr("&Help Topics"), QKeySequence::HelpContents, this,
                    &CMainFrame::OnHelpNotInstalled);
    help->addAction(tr("&Search..."), this, &CMainFrame::OnHelpNotInstalled);
    help->addAction(tr("How &Do I..."), this, &CMainFrame::OnHelpNotInstalled);
    help->addAction(tr("&Command Reference"), this, &CMainFrame::OnHelpNotInstalled);
    help->addSeparator();
    help->addAction(tr("&QuickStart"), this, &CMainFrame::OnQuickStart);
    help->addAction(tr("&About Orvandel..."), this, [this] { ShowAboutBox(this); });
}

void CMainFrame::BuildToolbars() {
    // The first start shows the Main bar alone; later starts the usual set.
    const bool firstRun = GetProfileInt(kInit, kFirstTimeKey, 1) != 0;
    if (firstRun) WriteProfileInt(kInit, kFirstTimeKey, 0);
    for (std::size_t index = 0; index < Toolbars().size(); ++index)
        m_impl->toolbars.push_back(BuildToolbar(index, firstRun));
    m_impl->viewMenu->addSeparator();
    QAction* statusToggle = m_impl->viewMenu->addAction(tr("&Status Bar"));
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    // The status bar starts shown on every start; QMainWindow's saved bar state covers toolbars,
    // not the status bar.
    connect(statusToggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
    const std::string saved = GetProfileString("General", "BarState");
    // restoreState matches bars by object name, so it has to follow BuildToolbar's setObjectName;
    // the saved visibility and placement then override the first-run defaults.
    if (!saved.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
}

QToolBar* CMainFrame::BuildToolbar(std::size_t index, bool firstRun) {
    const ToolbarSpec& spec = Toolbars()[index];
    QToolBar* bar = addToolBar(QString(spec.title).trimmed());
    // The control id gives each bar a name that stays the same across starts, which restoreState
    // depends on.
    bar->setObjectName(QString("toolbar%1").arg(spec.controlId));
    if (spec.controlId == kMainToolbarId) {
        // The first menu is File, since BuildMenus builds it first; only its actions that carry an
        // icon are shared onto the Main bar.
        for (QAction* action : menuBar()->actions().first()->menu()->actions())
            if (!action->icon().isNull()) bar->addAction(action);
        bar->addSeparator();
        for (const int id : {kIdCut, kIdCopy, kIdPaste, kIdPrint, kIdRun})
            if (QAction* action = m_impl->view->Action(id)) bar->addAction(action);
    }
    for (const int id : spec.commandIds) {
        // The wizard id is named "SendEmail" here rather than looked up, matching the Commands
        // menu.
        const char* name = id == kIdSendEmailWizard ? "SendEmail" : AddCommandName(id);
        QAction* action =
            bar->addAction(CommandIcon(name), name, this, [this, id] { OnAddCommand(id); });
        action->setToolTip(name);
    }
    // The table decides visibility; a saved bar state restored later in BuildToolbars overrides
    // it.
    bar->setVisible(firstRun ? spec.shownOnFirstRun : spec.shownLater);
    m_impl->viewMenu->addAction(bar->toggleViewAction());
    // Showing or hiding a bar changes the window's minimum size.
    connect(bar->toggleViewAction(), &QAction::toggled, this, &CMainFrame::UpdateMinimumSize);
    return bar;
}

void CMainFrame::UpdateRecentFilesMenu() {
    // Rebuilt from scratch each time, so the numbering follows the list's current order.
    m_impl->recentMenu->clear();
    const QStringList& files = m_impl->recentFiles.Files();
    for (int index = 0; index < files.size(); ++index)
        m_impl->recentMenu->addAction(QString("&%1 %2").arg(index + 1).arg(files[index]), this,
                                      [this, path = files[index]] { OnOpenRecentFile(path); });
    // Disabled when the list is empty.
    m_impl->recentMenu->setEnabled(!files.isEmpty());
}

void CMainFrame::UpdateMinimumSize() {
    int visible = 0;
    for (const QToolBar* bar : m_impl->toolbars)
        if (!bar->isHidden()) ++visible;
    const int barHeight =
        m_impl->toolbars.empty() ? 0 : m_impl->toolbars.front()->sizeHint().height();
    // Example: two visible bars with a hint of 30 give 560 by 420; a third gives 540 by 450.
    setMinimumSize(visible < kManyBars ? kMinWidthFewBars : kMinWidthManyBars,
                   kMinHeightBase + barHeight * visible);
}
