#pragma once
// The per-command rewrites of parameter texts before a line is written:
// defaults left out, drive letters in their written form, result variables
// with their "%".
#include "engine/catalogue.h"
#include "wizard/wizard_fields.h"

// Prefixes "%" to result variables and applies the command's own rules
// (an empty FindFile path becomes PATH, AddList's default Always is left
// out, a drive becomes "C:", ...).
void AdjustParameters(const OV_COMMAND& command, WizardFields& fields);
