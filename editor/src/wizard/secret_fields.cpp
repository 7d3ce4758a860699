/*
 * Converts secret parameters, those whose descriptor has kParamSecret, between the scrambled form
 * stored in the line and the clear form shown in the wizard. RevealSecrets unscrambles with
 * DecryptPassword and ScrambleSecrets scrambles with EncryptPassword. Empty secrets are skipped
 * both ways.
 */
#include "wizard/secret_fields.h"

#include "common/password_scramble.h"

namespace {

bool IsSecret(const OV_COMMAND& command, int n) {
    return (command.Param(n) & kParamSecret) != 0;
}

std::string ScrambleError(int n, const std::string& password) {
    const std::string which = "The password in parameter " + std::to_string(n);
    // Over the length limit gives the length message; any other failure gives the general one.
    if (password.size() > kMaxPasswordLength)
        return which + " is longer than " + std::to_string(kMaxPasswordLength) +
               " characters. Passwords are stored only scrambled, and only passwords of up to " +
               std::to_string(kMaxPasswordLength) + " characters can be.";
    return which +
           " cannot be scrambled (see the error log for why), and it is never stored "
           "in clear.";
}

}  // namespace

void RevealSecrets(const OV_COMMAND& command, WizardFields& fields) {
    for (int n = 1; n <= kWizardParamCount; ++n) {
        if (!IsSecret(command, n) || fields.Param(n).empty()) continue;
        std::string clear;
        // On failure the text stays as it was.
        if (DecryptPassword(fields.Param(n), clear)) fields.Param(n) = clear;
    }
}

bool ScrambleSecrets(const OV_COMMAND& command, WizardFields& fields, std::string& error) {
    for (int n = 1; n <= kWizardParamCount; ++n) {
        std::string& text = fields.Param(n);
        // Parameters that are not secret, or are empty, are left untouched.
        if (!IsSecret(command, n) || text.empty()) continue;
        std::string scrambled;
        if (!EncryptPassword(text, scrambled)) {
            error = ScrambleError(n, text);
            // Stops at the first failure; secrets before it in `fields` are already scrambled.
            return false;
        }
        text = scrambled;
    }
    return true;
}
