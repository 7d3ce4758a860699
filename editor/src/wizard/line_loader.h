#pragma once
// Reading an existing macro line back into the wizard's fields.
#include <string_view>

#include "wizard/wizard_fields.h"

struct LoadedLine {
    WizardFields fields;
    // The line used an obsolete command, now replaced by its successor.
    bool convertedObsolete = false;
    // Parameters beyond the fourth, which the wizard cannot show.
    int extraParameters = 0;
};

// A comment becomes "Comment" with its text, a label "Label" with its name,
// any other line its command and parameters (obsolete commands rewritten).
LoadedLine LoadLineIntoFields(std::string_view line);
