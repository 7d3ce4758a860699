/*
 * Keeps the control password scrambled under the current user's control settings key:
 * StoreControlSecret scrambles and writes it, LoadControlSecret reads and unscrambles it,
 * ForgetControlSecret deletes it, and VerifyControlSecret loads it and compares an offer with
 * SecretsMatch. Load and store give a text error for each failure.
 */
#include "scheduler/remote/control_secret.h"

#include "common/password_scramble.h"
#include "platform/registry_store.h"
#include "scheduler/remote/control_settings.h"

namespace store = platform::registry;

namespace {

constexpr const char* kPasswordValue = "Password";

}  // namespace

bool LoadControlSecret(std::string& password, std::string& error) {
    store::Value value;
    const platform::ErrorCode read =
        store::QueryValue(store::Hive::CurrentUser, kControlSettingsKey, kPasswordValue, value);
    // A missing value gets its own message, telling how to set one.
    if (read == platform::kErrorFileNotFound) {
        error = "no control password is set (tidewatch --set-control-password)";
        return false;
    }
    if (read != platform::kErrorSuccess || value.type != store::ValueType::String) {
        error = "the stored control password cannot be read (error " + std::to_string(read) + ")";
        return false;
    }
    std::string plain;
    // An empty result counts as a failure, as StoreControlSecret never writes an empty password.
    if (!DecryptPassword(value.data, plain) || plain.empty()) {
        error = "the stored control password cannot be unscrambled: set it again";
        return false;
    }
    // `password` is left untouched on every failure.
    password = plain;
    return true;
}

bool StoreControlSecret(const std::string& password, std::string& error) {
    if (password.empty()) {
        error = "the control password must not be empty";
        return false;
    }
    std::string scrambled;
    // The error names both ways EncryptPassword can fail, as its result does not tell them apart.
    if (!EncryptPassword(password, scrambled)) {
        error = "the control password must be text of at most " +
                std::to_string(kMaxPasswordLength) +
                " bytes (or the key for scrambling it cannot be made: see the error log)";
        return false;
    }
    const platform::ErrorCode written =
        store::SetValue(store::Hive::CurrentUser, kControlSettingsKey, kPasswordValue,
                        store::Value::String(scrambled));
    if (written != platform::kErrorSuccess) {
        error = "the control password cannot be stored (error " + std::to_string(written) + ")";
        return false;
    }
    return true;
}

bool ForgetControlSecret() {
    const platform::ErrorCode removed =
        store::DeleteValue(store::Hive::CurrentUser, kControlSettingsKey, kPasswordValue);
    // A value that is already absent counts as removed, so forgetting twice succeeds.
    return removed == platform::kErrorSuccess || removed == platform::kErrorFileNotFound;
}

bool SecretsMatch(const std::string& offered, const std::string& secret) {
    // Every byte of a fixed-size window is compared whatever the offer, and
    // the lengths go into the same sum.
    unsigned difference = offered.size() == secret.size() ? 0u : 1u;
    // An offer or secret longer than the window never matches, even when both are equal.
    if (offered.size() > kMaxPasswordLength || secret.size() > kMaxPasswordLength) difference = 1;
    // Example: offered "ab", secret "abc": the sizes differ, so difference is 1; the bytes 'a' and
    // 'b' match, and the third compares 0 with 'c', so the result is false.
    for (std::size_t i = 0; i < kMaxPasswordLength; ++i) {
        const unsigned char a = i < offered.size() ? static_cast<unsigned char>(offered[i]) : 0;
        const unsigned char b = i < secret.size() ? static_cast<unsigned char>(secret[i]) : 0;
        difference |= static_cast<unsigned>(a ^ b);
    }
    // An empty secret never matches, not even an empty offer.
    return difference == 0 && !secret.empty();
}

bool VerifyControlSecret(const std::string& offered) {
    std::string secret;
    std::string error;
    // The load error is dropped: any failure to load means no match.
    if (!LoadControlSecret(secret, error)) return false;
    return SecretsMatch(offered, secret);
}
