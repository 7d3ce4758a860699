#pragma once
// Writing the wizard's fields as a macro line.
#include <string>

#include "engine/catalogue.h"
#include "wizard/wizard_fields.h"

// The line for the fields, after the command's adjustments: parameters in
// double quotes unless the command takes them bare or they are variable
// references, empty parameters before a filled one kept in their place, no
// escaping. False with `error` when the command is unknown or a parameter
// cannot be written so that it reads back as typed (a line break, a quote
// followed by "," or ")", a comma that would split it). The syntax check is
// not part of this.
bool BuildLine(const WizardFields& fields, std::string& line, std::string& error);

// BuildLine, then the engine's syntax check, then a keyword without
// parameters loses its "()". `error` is "Syntax check failed" when the check
// refuses the line.
bool ComposeLine(const WizardFields& fields, std::string& line, std::string& error);

// Whether parameter n (1..4) of the command goes in quotes for this text.
bool QuoteParameter(const OV_COMMAND& command, int n, const std::string& text);

inline constexpr const char* kSyntaxCheckFailed = "Syntax check failed";
inline constexpr const char* kCommandNotRecognized = "This command is not recognized";
