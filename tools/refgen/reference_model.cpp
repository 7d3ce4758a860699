/*
 * Reads the engine catalogue into ReferenceCommand records. BuildReference walks the commands by
 * index, and DescribeCommand fills each record from the command's flags, its category and up to
 * four packed parameter descriptors. The description and example are derived last, from fields
 * already set, so their helpers must run after the flags and parameters. The two lookups over the
 * finished list serve writers that need one command or the set of all option words.
 */
#include "reference_model.h"

#include <algorithm>
#include <set>

#include "common/text_case.h"
#include "engine/catalogue.h"
#include "engine/input_aids.h"

namespace {

constexpr int kMaxParameters = 4;
// Pick lists that show what this computer has (ODBC sources, dial-up
// entries): no fixed words for a reference.
constexpr std::uint32_t kDataSourceAid = 0x17;
constexpr std::uint32_t kDialupAid = 0x23;

ReferenceParameter DescribeParameter(OV_PARAMDESC descriptor) {
    ReferenceParameter parameter;
    parameter.kind = GetParamKind(ParamKind(descriptor))->name;
    parameter.optional = (descriptor & kParamOptional) != 0;
    parameter.resultVariable = (descriptor & kParamResultVariable) != 0;
    parameter.nestedCommand = (descriptor & kParamNestedCommand) != 0;
    const std::uint32_t aid = ParamInputAid(descriptor);
    // These two pick lists get no option words, so their parameters appear as a placeholder in
    // examples.
    if (aid != kDataSourceAid && aid != kDialupAid) parameter.optionWords = OptionWordsFor(aid);
    return parameter;
}

// A value that shows how a parameter is written; a parameter that runs as a
// command gets one that passes the syntax check.
std::string SampleValue(const ReferenceParameter& parameter) {
    // The first option word wins, then the result variable, then a nested command: a nested
    // parameter whose kind contains "test" gets True(), and any other gets Beep(). Anything else
    // shows as its kind in angle brackets.
    if (!parameter.optionWords.empty()) return parameter.optionWords.front();
    if (parameter.resultVariable) return "%RESULT";
    if (parameter.nestedCommand)
        return parameter.kind.find("test") != std::string::npos ? "True()" : "Beep()";
    return "<" + parameter.kind + ">";
}

std::string ExampleLine(const ReferenceCommand& command) {
    // Only a keyword without parameters stands bare; any other command gets brackets, even empty
    // ones. Only the leading required parameters are filled, stopping at the first optional one:
    // for example, X with kinds Value and an optional Mode gives X(<Value>).
    if (command.keyword && command.parameters.empty()) return command.name;
    std::string line = command.name + "(";
    bool first = true;
    for (const ReferenceParameter& parameter : command.parameters) {
        if (parameter.optional) break;
        if (!first) line += ",";
        line += SampleValue(parameter);
        first = false;
    }
    return line + ")";
}

std::string Description(const ReferenceCommand& command) {
    if (command.editorWizard)
        return "A wizard of the editor that writes the lines of a task for you; it is no line "
               "of a macro itself. Category: " +
               command.category + ".";
    std::string text = "A command of the " + command.category + " category";
    // categoryDescription is appended after a colon as given, so its own punctuation ends the
    // sentence.
    text += command.categoryDescription.empty() ? "." : ": " + command.categoryDescription;
    if (command.obsolete) text += " Obsolete: kept so that old macros still run.";
    text += command.testable ? " It can be tried alone with Test Line in the editor."
                             : " It cannot be tried alone with Test Line.";
    return text;
}

ReferenceCommand DescribeCommand(const OV_COMMAND& record) {
    ReferenceCommand command;
    command.name = record.name;
    if (const OV_CATEGORY* category = GetCategoryById(record.categoryId)) {
        command.category = category->name;
        command.categoryDescription = GetCategoryDescription(category->descriptionStringId);
    }
    command.signature = record.DescribeSignature();
    // Parameters are read from Param(1) up to kMaxParameters and end at the first descriptor whose
    // kind is 0.
    for (int n = 1; n <= kMaxParameters; ++n) {
        if (ParamKind(record.Param(n)) == 0) break;
        command.parameters.push_back(DescribeParameter(record.Param(n)));
    }
    command.keyword = record.IsKeyword() != 0;
    command.testable = record.IsTestable() != 0;
    command.obsolete = IsObsolete(record.id) != 0;
    command.editorWizard = IsWizardId(record.id) != 0;
    command.description = Description(command);
    if (!command.editorWizard) command.example = ExampleLine(command);
    return command;
}

}  // namespace

std::vector<ReferenceCommand> BuildReference() {
    std::vector<ReferenceCommand> reference;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        reference.push_back(DescribeCommand(*GetCommandByIndex(i)));
    }
    return reference;
}

const ReferenceCommand* FindReferenceCommand(const std::vector<ReferenceCommand>& reference,
                                             const std::string& name) {
    // A linear search in which the first case-insensitive match wins.
    for (const ReferenceCommand& command : reference)
        if (EqualsNoCase(command.name, name)) return &command;
    return nullptr;
}

std::vector<std::string> AllOptionWords(const std::vector<ReferenceCommand>& reference) {
    // The set removes duplicates across commands and sorts the words.
    std::set<std::string> words;
    for (const ReferenceCommand& command : reference)
        for (const ReferenceParameter& parameter : command.parameters)
            words.insert(parameter.optionWords.begin(), parameter.optionWords.end());
    return {words.begin(), words.end()};
}
