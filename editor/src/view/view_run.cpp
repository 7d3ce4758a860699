// Run, Test line and Dump variables: macros built from the document's lines
// and run on the GUI thread. The engine's waits pump the window's events
// through the dialog host, so the window stays usable and Run (again) stops
// the macro.
#include <QAction>
#include <QMessageBox>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "engine/dialog_host.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "view/button_icons.h"
#include "view/macro_line_model.h"
#include "view/orvdl_view_impl.h"
#include "view/view_commands.h"

namespace {

constexpr const char* kSystem = "System";
constexpr const char* kDumpCommand = "Dump";
constexpr int kStopOnError = 1;

void ResetBeforeRun() {
    if (GetProfileInt(kSystem, "ResetValues", 0) != 0) {
        COVEngine::ClearInternalList();
        COVEngine::ClearVariables();
    }
    if (GetProfileInt(kSystem, "ResetTrace", 0) != 0) {
        const std::string trace = GetProfileString(kSystem, "TraceLog", "");
        std::error_code ignored;
        if (!trace.empty()) std::filesystem::remove(trace, ignored);
    }
}

}  // namespace

void COrvdlView::Impl::SetRunning(CMacro* macro) {
    running = macro;
    QAction* run = actions.at(kIdRun);
    run->setIcon(macro ? StopIcon(*view.style()) : CommandIcon(kIdRun, *view.style()));
    UpdateActions();
    emit view.runningChanged(macro != nullptr);
}

bool COrvdlView::Impl::RunGuarded(CMacro& macro, bool wholeMacro) {
    if (!dialogHostLoaded) {
        GetDialogHost();  // loads the window-system dialogs the run's waits pump
        dialogHostLoaded = true;
    }
    const QPointer<COrvdlView> alive(&view);
    SetRunning(&macro);
    // A stop requested for an earlier run (the tray icon sets the process's
    // flag) must not end this one, nor this one's the next.
    CMacro::ClearStopRequest();
    if (wholeMacro)
        macro.RunMacro(kStopOnError, 1);
    else
        macro.Execute(kDumpCommand);
    CMacro::ClearStopRequest();
    if (!alive) return false;
    SetRunning(nullptr);
    return true;
}

void COrvdlView::Impl::Run() {
    if (running) {
        running->Stop();
        return;
    }
    if (!document.SaveModified(&view) || document.m_lines.empty()) return;
    CMacro macro(document.m_lines);
    macro.SetFileName(document.GetPathName().toStdString());
    ResetBeforeRun();
    RunGuarded(macro, true);
}

void COrvdlView::Impl::TestLine() {
    const int row = Current();
    if (row < 0 || running) return;
    CMacro macro(std::vector<std::string>{model->Lines()[static_cast<std::size_t>(row)]});
    RunGuarded(macro, true);
}

void COrvdlView::Impl::DumpVariables() {
    if (running) return;
    CMacro macro(document.m_lines);
    RunGuarded(macro, false);
}

bool COrvdlView::LoadAndRun(const QString& path) {
    QString error;
    if (!m_impl->document.OnOpenDocument(path, &error)) {
        QMessageBox::critical(this, QStringLiteral("Orvandel"),
                              QStringLiteral("Error loading %1").arg(path));
        return false;
    }
    emit fileLoadedByView(m_impl->document.GetPathName());
    m_impl->Run();
    return true;
}
