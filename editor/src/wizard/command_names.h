#pragma once
// The wizard's command list and the commands that take screen coordinates.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every command a user may add (neither obsolete nor a wizard entry), sorted
// ignoring case.
std::vector<std::string> WizardCommandNames();

// The parameters (x, y) that take the pointer position for the command,
// counted from 1; nothing for a command without coordinates.
std::optional<std::pair<int, int>> PointerParameters(std::string_view command);

// The math function a MathExpression text calls: its description, or empty.
std::string MathFunctionHint(std::string_view expression);
