/*
 * Appends the translated log text, optionally with date and time, to the translated file name as a
 * scheduled action. The stored result is kLogged or kNotLogged, and GetLastResult reduces it to 0,
 * 1 or kNotRun.
 */
#include "scheduler/actions/log_to_file.h"

#include "common/drive_map.h"
#include "common/logging.h"

VESK_IMPLEMENT_SERIAL(CLogToFile, CBaseAction, 1);

std::uint32_t CLogToFile::GetLastResult() const {
    if (m_dwResult == kNotRun) return kNotRun;
    return m_dwResult == kLogged ? 0 : 1;
}

std::string CLogToFile::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kLogged ? "Success" : "Error";
}

void CLogToFile::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strFileName);
    ar.String(m_strLogString);
    ar.Int(m_bAddDateTime);
}

void CLogToFile::Run() {
    const std::string name = TranslateString(m_strFileName, false);
    const std::optional<std::string> path = NativePath(name);
    // LogToFile is called only when the name is not empty and has a native path; otherwise the
    // action fails without writing.
    const bool logged =
        !name.empty() && path &&
        LogToFile(*path, TranslateString(m_strLogString, false), m_bAddDateTime != 0);
    m_dwResult = logged ? kLogged : kNotLogged;
    if (!logged) LogError("Error logging to file " + name);
}
