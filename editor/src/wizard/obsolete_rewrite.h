#pragma once
// Old commands that have successors: an edited line is offered in the new
// form, with the same meaning.
#include "engine/macro_line.h"
#include "wizard/wizard_fields.h"

// When `parsed` names an obsolete command with a successor, puts the
// successor and its parameters into `fields` and answers true. Conditions
// that move inside If keep the quotes their values were written with.
bool RewriteObsolete(const ParsedLine& parsed, WizardFields& fields);
