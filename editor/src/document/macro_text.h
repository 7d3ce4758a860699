#pragma once
// A macro file's bytes and its lines: lines end at "\n" (a "\r" before it
// goes too); a last line without a line end counts, a line end at the very
// end adds no empty line. Saved, every line ends with CR LF.
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitMacroText(std::string_view bytes);
std::string JoinMacroLines(const std::vector<std::string>& lines);

// A NUL byte means the file is no text at all (an image, a program).
bool LooksBinary(std::string_view bytes);
