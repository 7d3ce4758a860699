/*
 * Builds the main window around a splitter holding the browser tree on the left and the macro view
 * on the right, then its menus, toolbars, saved placement and minimum size, in that order. The
 * shared document drives the title through its signals, while the view reports the current line,
 * the running state and the files it loads itself. A filter on the whole application turns a plain
 * Tab into a switch between the two panes, a timer polls for a close request raised by a signal,
 * and each activation checks whether the file changed on disk. Closing is refused while a macro
 * runs or while unsaved changes are not settled.
 */
#include "frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/close_signals.h"
#include "app/editor_settings.h"
#include "browser/orvdt_tree.h"
#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "engine/macro.h"
#include "frame/main_frame_impl.h"
#include "frame/status_panes.h"
#include "frame/welcome_dlg.h"
#include "view/orvdl_view.h"

namespace {

constexpr int kTreeWidth = 200;
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 640;
// How often CloseOnStopRequest looks for a close request, in milliseconds.
constexpr int kStopPollMilliseconds = 200;
constexpr const char* kSettings = "Settings";
constexpr const char* kWindowPosKey = "WindowPos";
constexpr const char* kFirstTimeFlagKey = "FirstTimeFlag";

}  // namespace

CMainFrame::CMainFrame(COrvdlDoc& document) : m_impl(new Impl(document)) {
    setWindowIcon(QApplication::windowIcon());
    m_impl->splitter = new QSplitter(this);
    m_impl->tree = new COrvdtTree(m_impl->splitter);
    m_impl->view = new COrvdlView(document, m_impl->splitter);
    m_impl->splitter->addWidget(m_impl->tree);
    m_impl->splitter->addWidget(m_impl->view);
    m_impl->splitter->setStretchFactor(1, 1);
    // The view starts three times as wide as the tree (200 and 600); its stretch factor gives it
    // any extra width.
    m_impl->splitter->setSizes({kTreeWidth, kTreeWidth * 3});
    m_impl->splitter->setChildrenCollapsible(false);
    setCentralWidget(m_impl->splitter);

    // BuildToolbars must follow BuildMenus, since it fills the View menu and shares the File
    // menu's actions.
    m_impl->statusPanes = new CStatusPanes(*statusBar());
    statusBar()->showMessage(tr("Ready"));
    BuildMenus();
    BuildToolbars();
    RestorePlacement();
    // The minimum size is set once the toolbars exist and their saved visibility has been
    // restored.
    UpdateMinimumSize();

    connect(&document, &COrvdlDoc::pathChanged, this, &CMainFrame::UpdateTitle);
    connect(&document, &COrvdlDoc::linesReplaced, this, [this] {
        // A new, opened or reloaded document replaces whatever the view loaded itself, so the
        // title goes back to the document's.
        m_impl->viewLoadedPath.clear();
        UpdateTitle();
    });
    ConnectBrowser();
    connect(m_impl->view, &COrvdlView::currentLineChanged, m_impl->statusPanes,
            &CStatusPanes::ShowLine);
    connect(m_impl->view, &COrvdlView::runningChanged, this, &CMainFrame::OnRunningChanged);
    connect(m_impl->view, &COrvdlView::fileLoadedByView, this, [this](const QString& path) {
        m_impl->viewLoadedPath = path;
        UpdateTitle();
    });
    // Installed on the application so that a Tab reaches eventFilter before the focused widget;
    // the destructor removes it.
    qApp->installEventFilter(this);
    auto* stopPoll = new QTimer(this);
    connect(stopPoll, &QTimer::timeout, this, &CMainFrame::CloseOnStopRequest);
    // Runs for the window's whole life; parented to the window, it goes with it.
    stopPoll->start(kStopPollMilliseconds);
    UpdateTitle();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
}

COrvdlView& CMainFrame::View() const {
    return *m_impl->view;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    QString error;
    // The recent list records the document's path after the open rather than the argument as
    // given.
    if (m_impl->document.OnOpenDocument(path, &error)) {
        m_impl->recentFiles.Add(m_impl->document.GetPathName());
        UpdateRecentFilesMenu();
        return true;
    }
    QMessageBox::warning(this, kCaption, tr("Cannot open %1:\n%2").arg(path, error));
    return false;
}

void CMainFrame::UpdateTitle() {
    if (!m_impl->viewLoadedPath.isEmpty()) {
        // A file the view loaded itself, such as the QuickStart sample, names the window under
        // kCaption; otherwise the document's title is shown under kWindowTitle.
        setWindowTitle(QString("%1 - %2").arg(m_impl->viewLoadedPath, kCaption));
        return;
    }
    setWindowTitle(QString("%1 - %2").arg(m_impl->document.GetTitle(), kWindowTitle));
}

void CMainFrame::ShowQuickStartOnce() {
    // The flag reads 0 until set, so QuickStart opens on the first call only; the flag is written
    // before the dialog is shown.
    if (GetProfileInt(kSettings, kFirstTimeFlagKey, 0) != 0) return;
    WriteProfileInt(kSettings, kFirstTimeFlagKey, 1);
    // Deferred with a zero timer so that the dialog opens once the event loop runs.
    QTimer::singleShot(0, this, &CMainFrame::OnQuickStart);
}

void CMainFrame::RestorePlacement() {
    const std::optional<WindowPlacement> placement =
        ParseWindowPlacement(GetProfileString(kSettings, kWindowPosKey));
    if (!placement) {
        resize(kDefaultWidth, kDefaultHeight);
        return;
    }
    // The profile keeps right and bottom as edges just past the rectangle; subtracting gives width
    // and height.
    const QRect normal(placement->left, placement->top, placement->right - placement->left,
                       placement->bottom - placement->top);
    // A rectangle saved on a screen that is gone would put the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(normal.center());
    // No screen at the saved center leaves the window unresized, without the default size either.
    if (!screen) return;
    setGeometry(normal);
    // Maximizing after setGeometry keeps the saved rectangle as the normal geometry to return to.
    if (placement->flags & kRestoreToMaximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() {
    WindowPlacement placement;
    // normalGeometry is the rectangle when not maximized; when it is not valid, the current
    // geometry is saved instead.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.flags = isMaximized() ? kRestoreToMaximized : 0;
    placement.showCommand = isMaximized() ? kShowMaximized : kShowNormal;
    placement.left = normal.left();
    placement.top = normal.top();
    // left + width rather than QRect::right(), which is one pixel less, so that RestorePlacement's
    // subtraction gives the width back.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    WriteProfileString(kSettings, kWindowPosKey, FormatWindowPlacement(placement));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The running macro holds the window's event loop: stop it first.
    if (m_impl->view->IsMacroRunning()) {
        statusBar()->showMessage(tr("A macro is running: stop it before closing"));
        event->ignore();
        return;
    }
    // A Cancel or a failed save keeps the window open.
    if (!m_impl->document.SaveModified(this)) {
        event->ignore();
        return;
    }
    SavePlacement();
    // The bar state is saved as Base64 text, the form BuildToolbars decodes.
    WriteProfileString("General", "BarState", saveState().toBase64().toStdString());
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &CMainFrame::AskToReloadChangedFile);
}

void CMainFrame::AskToReloadChangedFile() {
    COrvdlDoc& document = m_impl->document;
    if (!document.IsFileChangedOutside()) return;
    // Asked once per change: the new time counts as known from here on.
    document.RecordFileStamp();
    const auto answer = QMessageBox::question(
        this, kCaption,
        tr("The file has been modified outside of the editor. Do you want to reload it?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    QString error;
    // On failure OnOpenDocument keeps the lines it held, as the message tells the user.
    if (!document.OnOpenDocument(document.GetPathName(), &error))
        QMessageBox::warning(this, kCaption,
                             tr("Cannot reload %1:\n%2\nThe lines shown were kept.")
                                 .arg(document.GetPathName(), error));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Tab, and only while this window is active: Shift+Tab and keys in dialogs
        // pass on untouched.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            ToggleFocusBetweenPanes();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ToggleFocusBetweenPanes() {
    QWidget* focus = QApplication::focusWidget();
    // Focus on the tree or any child of it counts as the tree; no focus, or focus anywhere else,
    // sends it to the tree.
    const bool inTree = focus && (focus == m_impl->tree || m_impl->tree->isAncestorOf(focus));
    if (inTree)
        m_impl->view->FocusTarget()->setFocus(Qt::TabFocusReason);
    else
        m_impl->tree->setFocus(Qt::TabFocusReason);
}

// SIGINT or SIGTERM: a running macro ends after its line (it watches the
// same request); then the window closes as its Close button would.
void CMainFrame::CloseOnStopRequest() {
    // The running check comes first, so the request is not taken while a macro runs and stays
    // pending until the run ends.
    if (m_impl->view->IsMacroRunning() || !TakeCloseRequest()) return;
    // close() then goes through closeEvent, whose save prompt can still keep the window open.
    CMacro::ClearStopRequest();
    close();
}
