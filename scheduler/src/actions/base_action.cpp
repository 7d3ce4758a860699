#include "scheduler/actions/base_action.h"

#include "common/logging.h"
#include "scheduler/tasks/task.h"

VESK_IMPLEMENT_BASE(CBaseAction, CObject, 1);

CBaseAction::CBaseAction(const CBaseAction& other)
    : CObject(other), m_strBase(other.m_strBase), m_bSuspend(other.m_bSuspend) {}

CBaseAction& CBaseAction::operator=(const CBaseAction& other) {
    m_strBase = other.m_strBase;
    m_bSuspend = other.m_bSuspend;
    return *this;
}

void CBaseAction::LogError(const std::string& text) const {
    if (m_pTask != nullptr)
        m_pTask->LogError(text);
    else
        ::LogError(text);
}

std::string CBaseAction::TranslateString(const std::string& text, bool escapeQuotes) const {
    if (m_pTask == nullptr) return text;
    std::string result = ApplyTranslations(text, m_pTask->GetTranslationStrings(), escapeQuotes);
    return ApplyTranslations(std::move(result), m_pTask->GetGlobalTranslationStrings(),
                             escapeQuotes);
}

void CBaseAction::Serialize(CArchive& ar) {
    ar.Version(1);
    ar.String(m_strBase);
    ar.Int(m_bSuspend);
}
