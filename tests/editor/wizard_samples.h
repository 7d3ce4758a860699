#pragma once
// Sample parameter values for any catalogue command, each one a value its
// input in the Command Wizard accepts.
#include "engine/catalogue.h"
#include "wizard/wizard_fields.h"

namespace wizardtest {

WizardFields SampleFields(const OV_COMMAND& command);

}  // namespace wizardtest
