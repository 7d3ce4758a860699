#pragma once
// Checks a whole macro without running it: each line against the catalogue,
// the labels that jumps name, and the nesting of If/While blocks.
#include <string>
#include <string_view>
#include <vector>

struct MacroCheckIssue {
    int line = 0;  // counts from 1
    std::string message;
};

// The problems of the macro text, in line order; empty when it is clean.
// Lines end at CR LF, LF or a lone CR, as when the macro runs.
std::vector<MacroCheckIssue> CheckMacroText(std::string_view text);
