#pragma once
// What the Command Wizard edits: a command name and the texts of its four
// parameters, as the user sees them (unquoted, without the "%" the writer
// adds to result variables, secrets in clear).
#include <array>
#include <string>

inline constexpr int kWizardParamCount = 4;

struct WizardFields {
    std::string command;
    std::array<std::string, kWizardParamCount> params;
    // The line began with "!" (a negated condition); the writer keeps it.
    bool negated = false;

    // n counts from 1 like the catalogue's parameters.
    std::string& Param(int n) { return params[static_cast<size_t>(n - 1)]; }
    const std::string& Param(int n) const { return params[static_cast<size_t>(n - 1)]; }
};
