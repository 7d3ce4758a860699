/*
 * Routes a trigger's error messages and text translations through its owning task when it has one,
 * and otherwise falls back to the global log and the text as given.
 */
#include "scheduler/triggers/base_trigger.h"

#include "common/logging.h"
#include "common/string_ex.h"
#include "scheduler/tasks/task.h"

VESK_IMPLEMENT_BASE(CBaseTrigger, CObject, 1);

void CBaseTrigger::LogError(const std::string& text) const {
    if (m_pTask != nullptr)
        m_pTask->LogError(text);
    else
        ::LogError(text);
}

bool CBaseTrigger::HasChanged() {
    const bool changed = m_bChanged;
    m_bChanged = false;
    return changed;
}

void CBaseTrigger::Serialize(CArchive& ar) {
    ar.Version(1);
}

std::string CBaseTrigger::TranslateString(const std::string& text, bool escapeQuotes) const {
    if (m_pTask == nullptr) return text;
    return ApplyTranslations(text, m_pTask->GetTranslationStrings(), escapeQuotes);
}

// Keys are replaced one after another in map order, so a later key can also match text an earlier
// replacement put in. With escapeQuotes each ' in a value is doubled, so it's becomes it''s.
std::string ApplyTranslations(std::string text, const TranslationMap& map, bool escapeQuotes) {
    CStringEx result(std::move(text));
    for (const auto& [key, value] : map) {
        CStringEx replacement(value);
        if (escapeQuotes) replacement.FindReplace("'", "''");
        result.FindReplace(key, replacement);
    }
    std::string out = std::move(result);
    return out;
}
