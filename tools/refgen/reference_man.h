#pragma once
#include <string>
#include <vector>

#include "reference_model.h"

// The reference as a manual page of section 7 (roff).
std::string WriteReferenceManPage(const std::vector<ReferenceCommand>& reference,
                                  const std::string& version);
