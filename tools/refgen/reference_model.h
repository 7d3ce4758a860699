#pragma once
// The command reference as data, read from the engine's catalogue: every
// command with its parameters, option words, category and an example line.
// The terminal text, the HTML page, the manual page and the editor syntax
// files are all written from this, so none of them is kept by hand.
#include <string>
#include <vector>

struct ReferenceParameter {
    std::string kind;  // "Window title"
    bool optional = false;
    bool resultVariable = false;
    bool nestedCommand = false;
    std::vector<std::string> optionWords;
};

struct ReferenceCommand {
    std::string name;
    std::string category;
    std::string categoryDescription;
    std::string signature;  // "AddList(Value,[Add options (Default = Always)])"
    std::vector<ReferenceParameter> parameters;
    bool keyword = false;
    bool testable = false;
    bool obsolete = false;
    bool editorWizard = false;  // a helper of the editor, never a macro line
    std::string description;
    std::string example;  // empty for an editor wizard
};

// In catalogue order.
std::vector<ReferenceCommand> BuildReference();

// The command named `name` (any case), or null.
const ReferenceCommand* FindReferenceCommand(const std::vector<ReferenceCommand>& reference,
                                             const std::string& name);

// Every option word of every parameter, once each, sorted.
std::vector<std::string> AllOptionWords(const std::vector<ReferenceCommand>& reference);
