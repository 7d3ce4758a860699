#pragma once
#include <string>
#include <vector>

#include "reference_model.h"

// One HTML page with every command and a search box that filters them.
std::string WriteReferenceHtml(const std::vector<ReferenceCommand>& reference);
