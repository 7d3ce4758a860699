/*
 * Reads the engine's catalogue for the wizard. It builds the sorted list of commands a user may
 * add, answers which parameters of a command take screen coordinates, and finds the description of
 * the math function an expression starts with.
 */
#include "wizard/command_names.h"

#include <algorithm>

#include "common/text_case.h"
#include "engine/catalogue.h"

namespace {

struct PointerCommand {
    const char* name;
    int x;
    int y;
};

// Parameter numbers for x and y, counted from 1; the mouse-button commands keep their coordinates
// in parameters 2 and 3.
constexpr PointerCommand kPointerCommands[] = {
    {"MouseMoveTo", 1, 2},     {"MouseRollTo", 1, 2},       {"GetPixelColor", 1, 2},
    {"MouseLeftButton", 2, 3}, {"MouseMiddleButton", 2, 3}, {"MouseRightButton", 2, 3},
};

}  // namespace

std::vector<std::string> WizardCommandNames() {
    std::vector<std::string> names;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND* command = GetCommandByIndex(i);
        if (!IsObsolete(command->id) && !IsWizardId(command->id)) names.emplace_back(command->name);
    }
    // Names compare by lower-cased copies, so "abs" sorts before "Beep".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return LowerAscii(a) < LowerAscii(b);
    });
    return names;
}

std::optional<std::pair<int, int>> PointerParameters(std::string_view command) {
    for (const PointerCommand& c : kPointerCommands)
        if (EqualsNoCase(command, c.name)) return std::make_pair(c.x, c.y);
    return std::nullopt;
}

std::string MathFunctionHint(std::string_view expression) {
    // The name runs up to the first '('; text without one is looked up whole. For example,
    // "Sin(x)" looks up "Sin".
    const std::string_view name = expression.substr(0, expression.find('('));
    const OV_MATHFUNCTION* function = GetMathFunctionByName(name);
    return function ? function->description : std::string();
}
