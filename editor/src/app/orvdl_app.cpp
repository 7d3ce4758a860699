#include "app/orvdl_app.h"

#include <QApplication>

#include "app/editor_settings.h"
#include "document/orvdl_doc.h"
#include "engine/ov_engine.h"
#include "frame/main_frame.h"

int COrvdlApp::Run(const EditorStart& start) {
    int argc = start.argc;
    QApplication application(argc, start.argv);
    COrvdlDoc document;
    CMainFrame frame(document);
    LoadEditorColors();
    if (*start.fileName) frame.OpenDocumentFile(QString::fromLocal8Bit(start.fileName));
    else document.OnNewDocument();
    frame.show();
    application.exec();
    return static_cast<int>(COVEngine::GetExitCode());
}
