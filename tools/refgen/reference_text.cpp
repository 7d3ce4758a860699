/*
 * Renders the command catalogue as terminal text, either as one command in detail or as an index
 * grouped by category. PrintCommandReference dispatches `ov --commands [NAME]` to one of these or
 * to a bare list of names. It builds the catalogue afresh on each call, writes results to stdout
 * and writes errors to stderr.
 */
#include "reference_text.h"

#include <cstdio>
#include <map>

namespace {

std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    // Puts ", " before every word except the first, so {"on","off"} gives "on, off" and an empty
    // list gives an empty string.
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

std::string ParameterLine(int number, const ReferenceParameter& parameter) {
    // Parameters are numbered from 1, so an optional parameter 2 with the words on and off yields
    // "  2. kind (optional)" and then "     words: on, off".
    std::string line = "  " + std::to_string(number) + ". " + parameter.kind;
    if (parameter.optional) line += " (optional)";
    if (parameter.resultVariable) line += " (variable that receives the result)";
    if (parameter.nestedCommand) line += " (a command)";
    line += "\n";
    if (!parameter.optionWords.empty())
        line += "     words: " + JoinWords(parameter.optionWords) + "\n";
    return line;
}

}  // namespace

std::string FormatCommandText(const ReferenceCommand& command) {
    std::string text = command.signature + "\n";
    int number = 1;
    for (const ReferenceParameter& parameter : command.parameters)
        text += ParameterLine(number++, parameter);
    if (command.parameters.empty()) text += "  (no parameters)\n";
    text += "Category: " + command.category + "\n";
    text += command.description + "\n";
    if (!command.example.empty()) text += "Example: " + command.example + "\n";
    return text;
}

std::string FormatReferenceIndex(const std::vector<ReferenceCommand>& reference) {
    // std::map sorts the categories alphabetically, while each category keeps catalogue order; the
    // pointers refer into reference, which lives for the whole call.
    std::map<std::string, std::vector<const ReferenceCommand*>> byCategory;
    for (const ReferenceCommand& command : reference)
        byCategory[command.category].push_back(&command);
    std::string text;
    for (const auto& [category, commands] : byCategory) {
        text += category + "\n";
        for (const ReferenceCommand* command : commands) text += "  " + command->signature + "\n";
    }
    return text;
}

int PrintCommandReference(const std::string& name) {
    const std::vector<ReferenceCommand> reference = BuildReference();
    if (name.empty()) {
        std::fputs(FormatReferenceIndex(reference).c_str(), stdout);
        return 0;
    }
    // This is checked before the lookup, so "--names" is never searched for as a command; it
    // prints the names in catalogue order, one per line.
    if (name == "--names") {
        for (const ReferenceCommand& command : reference) std::printf("%s\n", command.name.c_str());
        return 0;
    }
    const ReferenceCommand* command = FindReferenceCommand(reference, name);
    if (command == nullptr) {
        std::fprintf(stderr, "ov: \"%s\" is no command; `ov --commands` lists them all\n",
                     name.c_str());
        return 1;
    }
    std::fputs(FormatCommandText(*command).c_str(), stdout);
    return 0;
}
