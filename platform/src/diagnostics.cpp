/*
 * Sends problem reports to one process-wide sink set by SetProblemSink, or to standard error when
 * none is set. ReportProblem copies the sink under the mutex and calls the copy outside it, so the
 * sink may itself report or replace the sink. A report made from inside the sink on the same
 * thread goes to standard error instead.
 */
#include "platform/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ProblemSink& Sink() {
    static ProblemSink sink;
    return sink;
}

thread_local bool t_reporting = false;

void WriteToStderr(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

void SetProblemSink(ProblemSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void ReportProblem(const std::string& text) {
    ProblemSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (!sink || t_reporting) {
        WriteToStderr(text);
        return;
    }
    t_reporting = true;
    sink(text);
    t_reporting = false;
}

}  // namespace platform
