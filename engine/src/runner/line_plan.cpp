/*
 * Parses a line once with translation on, so variable tokens keep their uppercased names, and
 * records the parts of the syntax check that do not depend on variable values. An unknown or
 * editor-template name, or a missing required parameter, is stored as errorBeforeNested and ends
 * the build. Parameters that run as commands are listed for later checks, and the first
 * unsupported one is stored as errorAfterNested, ending that list.
 */
#include "runner/line_plan.h"

#include "engine/macro_errors.h"

std::unique_ptr<LinePlan> BuildLinePlan(std::string_view line) {
    auto plan = std::make_unique<LinePlan>();
    ParseMacroLine(line, true, plan->parsed);
    plan->id = plan->parsed.command ? plan->parsed.command->id : 0;
    // One empty slot per parameter; a slot is filled the first time that parameter runs as a
    // command.
    plan->nested.resize(plan->parsed.tokens.size());

    const OV_COMMAND* record = plan->parsed.command;
    if (plan->parsed.lineClass != ParsedLine::kCommand) return plan;
    if (record == nullptr || IsWizardId(record->id)) {
        plan->errorBeforeNested = kMacroErrorInvalidCommand;
        return plan;
    }
    const int given = static_cast<int>(plan->parsed.tokens.size());
    for (int n = 1; n <= 4; ++n) {
        if (record->IsRequired(n) && given < n) {
            plan->errorBeforeNested = kMacroErrorNotEnoughParameters;
            return plan;
        }
    }
    for (int n = 1; n <= given; ++n) {
        if (!record->IsSupported(n)) {
            // Parameters after this one are neither listed nor judged.
            plan->errorAfterNested = kMacroErrorTooManyParameters;
            break;
        }
        if (IsCommand(record->Param(n))) plan->nestedChecks.push_back(n);
    }
    return plan;
}
