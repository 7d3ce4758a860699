#pragma once
// How the wizard lets the user fill a parameter, chosen by the input aid
// code of its descriptor: a plain entry, a pick list of option words, or an
// entry with a browse button that opens a chooser.
#include <cstdint>
#include <string>
#include <vector>

enum class AidKind {
    kPlain,
    kOptionList,
    kOpenFile,
    kDirectory,
    kActiveWindow,
    kSystemValue,
    kNestedCommand,
    kMacroLabel,
    kSuggestedLabel,
    kPrinter,
    kDrive,
    kKeystroke,
    kMathFunction,
};

struct InputAid {
    AidKind kind = AidKind::kPlain;
    // kOpenFile: the chooser's name filters, Qt style ("WAV Files (*.wav)").
    std::vector<std::string> fileFilters;
    // kSystemValue: the lookup lists the text constants too.
    bool allSystemValues = false;
};

InputAid InputAidFor(std::uint32_t code);

// The words of a pick list aid, in the order the list shows them; empty for
// a code without a list.
std::vector<std::string> OptionWordsFor(std::uint32_t code);

// The label names offered where a macro has none of its own yet.
std::vector<std::string> SuggestedLabels();

// The chooser entries of the list-like aids (system values, printers,
// drives, keystrokes, math functions).
std::vector<std::string> ChooserEntries(const InputAid& aid);

// What the keystroke picker inserts for the key it lists as `name`: the
// braced key name, never a raw key code. Empty for an unknown name.
std::string KeystrokeTemplate(const std::string& name);
