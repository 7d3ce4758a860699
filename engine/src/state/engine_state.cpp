// The engine's static members and its simple settings.
#include "common/window_lookup.h"
#include "engine/ov_engine.h"

COVEngine::VariableMap COVEngine::m_aGlobalVars;
COVEngine::VariableMap COVEngine::m_aVars;
std::uint64_t COVEngine::m_bytesCopiedOut = 0;
std::vector<std::string> COVEngine::m_aList;
std::string COVEngine::m_sErrorFile;
std::string COVEngine::m_sEventFile;
std::string COVEngine::m_sTraceFile;
int COVEngine::m_bTraceEnabled = 0;
std::uint32_t COVEngine::m_dwExitCode = 0;
// Step delay in milliseconds; RunMacro replaces it with the profile's StepDelay at each run start.
std::uint32_t COVEngine::m_dwStepDelay = 10;
// printf-style format with two decimals.
std::string COVEngine::m_sDecimalMask = "%.2f";
int COVEngine::m_bWildcardSearches = 1;
int COVEngine::m_bChildWindowSearches = 0;
int COVEngine::m_bRegularExpressionWildcards = 0;
int COVEngine::m_bImpersonating = 0;

int COVEngine::SetExitCode(std::uint32_t code) {
    m_dwExitCode = code;
    return 1;
}

// Accepts 0 through 0xFFFFFFFF; a negative or larger value returns 0 and keeps the previous delay.
int COVEngine::SetStepDelay(long long ms) {
    if (ms < 0 || ms > 0xFFFFFFFFLL) return 0;
    m_dwStepDelay = static_cast<std::uint32_t>(ms);
    return 1;
}

// Each lookup applies the current child-window, wildcard and regular-expression search settings.
std::uint32_t COVEngine::LookupWindow(const std::string& title) {
    return LookupWindowByTitle(title.c_str(), m_bChildWindowSearches, m_bWildcardSearches,
                               m_bRegularExpressionWildcards);
}
