// System > Event log, Error log, Trace file: the log in the external editor.
// The file is the one the engine writes now (the settings "EventLog",
// "ErrorLog" and "TraceLog", read at start).
#include <QFileInfo>
#include <QMessageBox>
#include <cstring>

#include "app/external_editor.h"
#include "engine/ov_engine.h"
#include "frame/main_frame.h"

namespace {

const std::string& LogFileOf(const char* key) {
    if (std::strcmp(key, "EventLog") == 0) return COVEngine::GetEventFile();
    if (std::strcmp(key, "ErrorLog") == 0) return COVEngine::GetErrorFile();
    return COVEngine::GetTraceFile();
}

}  // namespace

void CMainFrame::OnOpenLog(const char* key) {
    const std::string& file = LogFileOf(key);
    std::string error;
    if (file.empty())
        error = std::string("the setting \"") + key + "\" names no file";
    else if (!QFileInfo::exists(QString::fromStdString(file)))
        error = file + " has not been written yet";
    else if (StartExternalEditor(file, &error))
        return;
    QMessageBox::warning(this, kCaption,
                         tr("Cannot open the log: %1").arg(QString::fromStdString(error)));
}
