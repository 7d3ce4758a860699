#pragma once
// Finding the suite's own programs (ov, veskmsg, vesksys) that actions start
// by name: beside the running program first, then in the absolute
// directories of PATH. The current directory is never searched, so a file
// dropped there cannot stand in for them.
#include <string>

// The path of the program, or an empty string when none is found.
std::string FindCompanionProgram(const std::string& name);
