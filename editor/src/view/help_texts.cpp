/*
 * Builds the help box text for a string id. A few fixed ids return built-in texts. Otherwise the
 * catalogue is searched for a command with that help id, and failing that, the id is looked up as
 * a category description. A command's text joins its signature, its category name and description
 * when the category exists, and whether Test Line can run it.
 */
#include "view/help_texts.h"

#include "engine/catalogue.h"

namespace {

constexpr const char* kWelcomeText =
    "Welcome to Orvandel\n\nUse the Add button to start building your macro, or use the Command "
    "Browser on the left to quickly add commands.";
constexpr const char* kBlankLineText =
    "Blank lines have no effect, but they make your macro more readable.";
constexpr const char* kCommentText =
    "A comment is a line that you use to make notations in your macro for explaining how it "
    "works. They have no effect on the macro itself. For example:\n// This is where I copy the "
    "files";
constexpr const char* kLabelText =
    "Labels identify points in your macro that you can jump to with the GoTo or GoSub commands. "
    "Labels begin with a colon (:). For example: \n:JumpHere";
constexpr const char* kNoHelpText = "No help available";

// Linear scan in catalogue order; the first command with a matching help id wins, so a duplicate
// id resolves to the lower index.
const OV_COMMAND* CommandWithHelpId(std::uint32_t stringId) {
    for (unsigned i = 0; i < GetCommandCount(); ++i)
        if (const OV_COMMAND* command = GetCommandByIndex(i); command->helpStringId == stringId)
            return command;
    return nullptr;
}

std::string CommandText(const OV_COMMAND& command) {
    std::string text = command.DescribeSignature();
    if (const OV_CATEGORY* category = GetCategoryById(command.categoryId)) {
        text += "\n\n";
        text += category->name;
        const std::string description = GetCategoryDescription(category->descriptionStringId);
        // An empty description leaves only the category name, without the ": ".
        if (!description.empty()) text += ": " + description;
    }
    text += command.IsTestable() ? "\n\nThis command can be tried alone with Test Line."
                                 : "\n\nThis command cannot be tried alone with Test Line.";
    return text;
}

}  // namespace

std::string HelpText(std::uint32_t stringId) {
    switch (stringId) {
        case kHelpWelcome:
            return kWelcomeText;
        case kHelpBlankLine:
            return kBlankLineText;
        case kHelpComment:
            return kCommentText;
        case kHelpLabel:
            return kLabelText;
        case kHelpNone:
            return kNoHelpText;
        default:
            break;
    }
    if (const OV_COMMAND* command = CommandWithHelpId(stringId)) return CommandText(*command);
    const std::string description = GetCategoryDescription(stringId);
    // An empty category description counts as no help.
    return description.empty() ? kNoHelpText : description;
}
