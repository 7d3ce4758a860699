#include "app/orvdl_app.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include "app/close_signals.h"
#include "app/editor_settings.h"
#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "engine/dialog_host.h"
#include "engine/ov_engine.h"
#include "frame/main_frame.h"
#include "frame/splash_wnd.h"
#include "view/orvdl_view.h"

namespace {

constexpr std::uint32_t kWelcomeHelpString = 349;

// The process's one QApplication. The engine's dialogs (a library of their
// own) use it as well and keep windows until the process ends, so it is
// never destroyed.
QApplication& MakeApplication(const EditorStart& start) {
    static int argc = start.argc;
    auto* application = new QApplication(argc, start.argv);
    QApplication::setApplicationName("Orvandel");
    QApplication::setOrganizationName("Quorvane");
    return *application;
}

bool SplashWanted(const EditorStart& start) {
    return !start.hideSplash && GetProfileInt("System", "ShowSplashScreen", 0) != 0;
}

// The macro named on the command line, else a new one. A file that cannot
// be read is said so, and the window opens on a new macro instead.
void OpenFirstDocument(const EditorStart& start, CMainFrame& frame, COrvdlDoc& document) {
    if (*start.fileName && frame.OpenDocumentFile(QFile::decodeName(start.fileName))) return;
    document.OnNewDocument();
}

}  // namespace

int COrvdlApp::Run(const EditorStart& start) {
    InstallCloseSignals();
    QApplication& application = MakeApplication(start);
    // The engine's waits handle window events through its dialogs: load
    // them now, so that a running macro never freezes the window.
    GetDialogHost();
    if (SplashWanted(start)) CSplashWnd::ShowSplashScreen();
    LoadEditorColors();
    COrvdlDoc document;
    CMainFrame frame(document);
    OpenFirstDocument(start, frame, document);
    frame.View().ShowHelpString(kWelcomeHelpString);
    frame.show();
    frame.View().FocusTarget()->setFocus();
    frame.ShowQuickStartOnce();
    application.exec();
    return static_cast<int>(COVEngine::GetExitCode());
}
