#pragma once
// What a command's handler gets: the macro, the parsed line with its
// parameters, and a way to run a parameter as a nested command.
#include <string>

#include "engine/macro.h"
#include "engine/macro_line.h"
#include "runner/line_plan.h"

struct CommandContext {
    CMacro& macro;
    const CMacroCommand& command;
    const LinePlan& plan;
    int depth;

    int ParamCount() const { return command.GetNumberOfParameters(); }
    const std::string& Param(int n) const { return command.GetParameterAsString(n); }
    int ParamInt(int n) const { return command.GetParameterAsInt(n); }
    // An option word: parameter n without the blanks around it, so that a
    // word written after ", " is still recognised.
    std::string Word(int n) const {
        const std::string& text = Param(n);
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }

    // Runs parameter n as a command line (its own check, replacement,
    // dispatch and inversion); its result. A missing parameter is a blank
    // line: TRUE.
    int Run(int n) const {
        if (n < 1 || n > ParamCount()) return macro.ExecuteText("", depth + 1);
        if (plan.parsed.tokens[static_cast<std::size_t>(n - 1)].isVariable)
            return macro.ExecuteText(Param(n), depth + 1);
        return macro.ExecutePlan(macro.NestedPlan(plan, n, depth), depth + 1);
    }
    // Ran and succeeded: TRUE with the valid flag still set.
    bool Succeeded(int n) const { return Run(n) && macro.IsOk(); }

    // An error the runner reports: FALSE.
    int Fail(std::uint32_t code) const {
        macro.SetError(code);
        return 0;
    }
};

// A command's code: returns its logical result.
using CommandHandler = int (*)(CommandContext&);
