/*
 * Builds one sample value for each parameter of a catalogue command, so the round-trip test can
 * compose every command. SampleFields fills all four fields from SampleValue, which picks each
 * value from the parameter's descriptor.
 */
#include "wizard_samples.h"

#include <string>

#include "common/text_case.h"
#include "engine/input_aids.h"

namespace wizardtest {

namespace {

// The order of the checks matters. An unused parameter stays empty, and Comment and Label get
// fixed text before any descriptor bit is tested; only after that are nested commands, result
// variables, secrets, option lists and unquoted values told apart. Result variables get no %,
// which the composer adds. For n = 2, an unquoted value is 42.
std::string SampleValue(const OV_COMMAND& command, int n) {
    const OV_PARAMDESC d = command.Param(n);
    const std::string number = std::to_string(n);
    if (ParamKind(d) == 0) return {};
    if (EqualsNoCase(command.name, "Comment")) return "a note, with a comma";
    if (EqualsNoCase(command.name, "Label")) return ":Start";
    if (d & kParamNestedCommand) return "Beep()";
    if (d & kParamResultVariable) return "RESULT" + number;
    if (d & kParamSecret) return "s3cret";
    const InputAid aid = InputAidFor(ParamInputAid(d));
    if (aid.kind == AidKind::kOptionList) {
        const std::vector<std::string> words = OptionWordsFor(ParamInputAid(d));
        // The last word: the first is often the default, which some
        // commands leave out.
        return words.empty() ? "Source" + number : words.back();
    }
    if (d & kParamUnquoted) return "4" + number;
    return "Sample text " + number;
}

}  // namespace

WizardFields SampleFields(const OV_COMMAND& command) {
    WizardFields fields;
    fields.command = command.name;
    for (int n = 1; n <= kWizardParamCount; ++n) fields.Param(n) = SampleValue(command, n);
    return fields;
}

}  // namespace wizardtest
