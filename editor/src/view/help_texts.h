#pragma once
// The texts of the help box under the macro list, by string id: the
// welcome text, the texts of blank, comment and label lines, the categories'
// descriptions, and each command's text made from the catalogue.
#include <cstdint>
#include <string>

inline constexpr std::uint32_t kHelpWelcome = 349;
inline constexpr std::uint32_t kHelpBlankLine = 141;
inline constexpr std::uint32_t kHelpComment = 119;
inline constexpr std::uint32_t kHelpLabel = 140;
inline constexpr std::uint32_t kHelpNone = 339;

// The text for the id; the "No help available" text for an unknown one.
// Line ends are "\n".
std::string HelpText(std::uint32_t stringId);
