#pragma once
// Secret parameters (passwords): shown in clear inside the wizard, written
// to the line only scrambled.
#include <string>

#include "engine/catalogue.h"
#include "wizard/wizard_fields.h"

// Unscrambles every secret parameter for display; a text that does not
// unscramble (typed in clear by hand, or from another account) stays as is.
void RevealSecrets(const OV_COMMAND& command, WizardFields& fields);

// Scrambles every non-empty secret parameter. False with `error` when one
// cannot be scrambled (longer than 32 bytes, not text, no key): it is never
// written in clear.
bool ScrambleSecrets(const OV_COMMAND& command, WizardFields& fields, std::string& error);
