#pragma once
// What a command's handler gets: the macro, the parsed line with its
// parameters, and a way to run a parameter as a nested command.
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/macro.h"
#include "engine/macro_errors.h"
#include "engine/macro_line.h"
#include "runner/line_plan.h"

// The ranges of integer parameters.
inline constexpr long long kParamIntMin = INT32_MIN;
inline constexpr long long kParamIntMax = INT32_MAX;
inline constexpr long long kParamWordMax = UINT32_MAX;

struct CommandContext {
    CMacro& macro;
    const CMacroCommand& command;
    const LinePlan& plan;
    int depth;

    int ParamCount() const { return command.GetNumberOfParameters(); }
    const std::string& Param(int n) const { return command.GetParameterAsString(n); }
    // Parameter n as a whole number from `low` to `high` (atoi rules; -1
    // when empty or absent). A number outside is never wrapped: the line
    // fails with error 122 naming the command and the value, and nothing
    // comes back.
    std::optional<long long> ParamNumber(int n, long long low, long long high) const {
        const std::string& text = Param(n);
        const long long value = text.empty() ? -1 : Atoi64Like(text);
        if (value >= low && value <= high) return value;
        Fail(kMacroErrorIllegalParameter, "parameter " + std::to_string(n) + " is " + Word(n) +
                                              ", outside " + std::to_string(low) + " to " +
                                              std::to_string(high));
        return std::nullopt;
    }
    // A signed 32-bit parameter.
    std::optional<int> ParamInt(int n) const {
        const auto value = ParamNumber(n, kParamIntMin, kParamIntMax);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    }
    // A 32-bit word: written unsigned, or signed for its bits (-1 is
    // 4294967295).
    std::optional<std::uint32_t> ParamWord(int n) const {
        const auto value = ParamNumber(n, kParamIntMin, kParamWordMax);
        return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value))
                     : std::nullopt;
    }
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
    // The same with the reason in words, which the report (error log and,
    // in unattended runs, standard error) adds after the command's name.
    int Fail(std::uint32_t code, const std::string& reason) const {
        macro.SetError(code, CommandName() + ": " + reason);
        return 0;
    }
    // The command's name as the catalogue spells it.
    std::string CommandName() const {
        return plan.parsed.command ? plan.parsed.command->name : plan.parsed.name;
    }
};

// A command's code: returns its logical result.
using CommandHandler = int (*)(CommandContext&);
