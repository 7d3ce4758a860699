#pragma once
// Failed syntax checks and doubtful lines in words, for the error log and
// standard error: the table text of an error code says only "Not enough
// parameters"; these name the command and what it expected.
#include <cstdint>
#include <string>

#include "engine/macro_line.h"

// Why the parsed line failed its check with `code` (102, 112 or 113) at
// nesting depth `depth`: "MoveWindow takes 3 to 4 parameters, got 2".
std::string DescribeSyntaxError(const ParsedLine& parsed, std::uint32_t code, int depth);

// A hint for a line that passes the check but likely means something else,
// or empty. A blank after a comma puts the quotes that follow into the text:
// WriteLineToFile("o.txt", "x") writes the quotes as well.
std::string DescribeDoubtfulLine(const ParsedLine& parsed);
