// The engine's error, event and trace logs. Every line opens, appends to and
// closes its file, so several processes may share one log.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "common/logging.h"
#include "engine/ov_engine.h"

namespace {

// printf into a string of whatever length the message needs.
__attribute__((format(printf, 1, 0))) std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) return {};
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

}  // namespace

void COVEngine::OVLogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogToFile(m_sErrorFile, text, true);
}

void COVEngine::OVLogEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogToFile(m_sEventFile, text, true);
}

void COVEngine::OVLogTrace(const char* format, ...) {
    if (!m_bTraceEnabled) return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogToFile(m_sTraceFile, text, false);
}

void COVEngine::ClearTraceFile() {
    if (!m_sTraceFile.empty()) ::unlink(m_sTraceFile.c_str());
}
