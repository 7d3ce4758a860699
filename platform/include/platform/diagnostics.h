#pragma once
// Problems the platform layer finds on its own (a damaged settings file, say)
// go to one sink. The common library points it at the error log; until then
// they go to standard error.
#include <functional>
#include <string>

namespace platform {

using ProblemSink = std::function<void(const std::string& text)>;

// Replaces the sink; an empty function restores standard error.
void SetProblemSink(ProblemSink sink);

// Reports one line. A report made while another is being written (the sink
// itself read a damaged file, say) goes to standard error instead.
void ReportProblem(const std::string& text);

}  // namespace platform
