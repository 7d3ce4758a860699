#include "runner/line_plan.h"

std::unique_ptr<LinePlan> BuildLinePlan(std::string_view line) {
    auto plan = std::make_unique<LinePlan>();
    ParseMacroLine(line, true, plan->parsed);
    plan->id = plan->parsed.command ? plan->parsed.command->id : 0;
    plan->nested.resize(plan->parsed.tokens.size());
    return plan;
}
