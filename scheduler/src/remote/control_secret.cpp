// The secret is kept scrambled in the user's settings, section "Tidewatch",
// value "ControlPassword".
#include "scheduler/remote/control_secret.h"

#include <algorithm>

#include "common/password_scramble.h"
#include "common/profile.h"

namespace {

constexpr const char* kSection = "Tidewatch";
constexpr const char* kEntry = "ControlPassword";

// Compares every byte whatever the first difference, so the time taken says
// nothing of how much of the secret was guessed right.
bool SameSecret(const std::string& stored, const std::string& offered) {
    unsigned difference = stored.size() == offered.size() ? 0U : 1U;
    const std::size_t length = std::max(stored.size(), offered.size());
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char a = i < stored.size() ? static_cast<unsigned char>(stored[i]) : 0;
        const unsigned char b = i < offered.size() ? static_cast<unsigned char>(offered[i]) : 0;
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}

}  // namespace

bool LoadControlSecret(std::string& password, std::string& error) {
    const std::string scrambled = GetProfileString(kSection, kEntry);
    if (scrambled.empty()) {
        error = "no control password is set";
        return false;
    }
    if (!DecryptPassword(scrambled, password)) {
        error = "the stored control password cannot be read (damaged, or another key)";
        return false;
    }
    return true;
}

bool StoreControlSecret(const std::string& password, std::string& error) {
    if (password.empty()) {
        error = "the control password must not be empty";
        return false;
    }
    std::string scrambled;
    if (!EncryptPassword(password, scrambled)) {
        error = "the control password must be typed text of at most " +
                std::to_string(kMaxPasswordLength) + " bytes";
        return false;
    }
    if (!WriteProfileString(kSection, kEntry, scrambled)) {
        error = "the control password could not be stored in the settings";
        return false;
    }
    return true;
}

bool VerifyControlSecret(const std::string& offered) {
    std::string stored;
    std::string error;
    if (!LoadControlSecret(stored, error) || stored.empty()) return false;
    return SameSecret(stored, offered);
}
