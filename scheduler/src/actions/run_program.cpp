#include "scheduler/actions/run_program.h"

VESK_IMPLEMENT_SERIAL(CRunProgram, CBaseAction, 3);
VESK_IMPLEMENT_SERIAL(CDosCommand, CRunProgram, 1);
VESK_IMPLEMENT_SERIAL(COrvandelMacro, CRunProgram, 1);

std::string CRunProgram::GetLastResultAsString() const {
    switch (m_dwResult) {
        case 0:
            return "Success";
        case kStartFailure:
            return m_strResult;
        case kNotRun:
            return "None";
        default:
            return "Error : Exit code: " + std::to_string(m_dwResult);
    }
}

void CRunProgram::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    SerializeProgram(ar);
}

void CRunProgram::SerializeProgram(CArchive& ar) {
    ar.Version(3);
    ar.String(m_strCommandLine);
    ar.String(m_strWorkingDir);
    ar.Int(m_bSeparateMemorySpace);
    ar.Int(m_nRunStyle);
    ar.Int(m_nPriorityClass);
    const std::uint16_t schema = ar.GetObjectSchema(classCRunProgram);
    if (schema > 1) ar.UInt(m_dwResult);
    if (schema > 2) ar.String(m_strResult);
}

void CDosCommand::Serialize(CArchive& ar) {
    ar.SerializeClass(CRunProgram::classCRunProgram);
    CRunProgram::Serialize(ar);
    ar.Version(1);
}

void COrvandelMacro::Serialize(CArchive& ar) {
    ar.SerializeClass(CRunProgram::classCRunProgram);
    CRunProgram::Serialize(ar);
    ar.Version(1);
}
