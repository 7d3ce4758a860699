// The engine's error, event and trace logs. Every line opens, appends to and
// closes its file, so several processes may share one log.
#include <unistd.h>

#include <cstdarg>

#include "common/format_text.h"
#include "common/logging.h"
#include "engine/ov_engine.h"

namespace {

__attribute__((format(printf, 3, 0))) void AppendLine(const std::string& path, bool stamp,
                                                      const char* format, va_list args) {
    LogToFile(path, FormatTextV(format, args), stamp);
}

}  // namespace

void COVEngine::OVLogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendLine(m_sErrorFile, true, format, args);
    va_end(args);
}

void COVEngine::OVLogEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendLine(m_sEventFile, true, format, args);
    va_end(args);
}

void COVEngine::OVLogTrace(const char* format, ...) {
    if (!m_bTraceEnabled) return;
    va_list args;
    va_start(args, format);
    AppendLine(m_sTraceFile, false, format, args);
    va_end(args);
}

void COVEngine::ClearTraceFile() {
    if (!m_sTraceFile.empty()) ::unlink(m_sTraceFile.c_str());
}
