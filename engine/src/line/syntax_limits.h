#pragma once
// How deep commands may nest inside one line (If(If(If(...), counted from the
// line itself; deeper lines are invalid commands (102).
#include <string_view>

inline constexpr int kMaxCommandNesting = 32;

// CheckSyntax for a line that already stands `depth` levels deep.
int CheckSyntaxNested(std::string_view line, int& errorCode, int depth);
