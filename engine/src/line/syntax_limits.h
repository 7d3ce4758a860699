#pragma once
// How deep commands may nest inside one line (If(If(If(...), counted from the
// line itself; deeper lines are invalid commands (102).
#include <cstddef>
#include <string_view>

inline constexpr int kMaxCommandNesting = 32;

// No command line is longer; longer ones are invalid commands (102), which
// also bounds the copies that nested checks make.
inline constexpr std::size_t kMaxLineBytes = 1u << 20;

// CheckSyntax for a line that already stands `depth` levels deep.
int CheckSyntaxNested(std::string_view line, int& errorCode, int depth);
