#pragma once
// The reference as plain text for the terminal (`ov --commands [NAME]`).
#include <string>
#include <vector>

#include "reference_model.h"

// One command: signature, parameters with their option words, category,
// description and example.
std::string FormatCommandText(const ReferenceCommand& command);

// Every command, grouped by category, one line each.
std::string FormatReferenceIndex(const std::vector<ReferenceCommand>& reference);

// `ov --commands [NAME]`: 0 when printed, 1 for an unknown name.
int PrintCommandReference(const std::string& name);
