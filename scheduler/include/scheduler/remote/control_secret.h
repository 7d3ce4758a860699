#pragma once
// The secret that remote control (the control protocol, the SOAP service) asks for.
//
// It is kept scrambled (common/password_scramble.h) as the value "Password"
// of kControlSettingsKey in the user's settings; it is never taken from a
// command line, where `ps` would show it. At most kMaxPasswordLength bytes.
#include <string>

bool LoadControlSecret(std::string& password, std::string& error);  // false: none set or unreadable
bool StoreControlSecret(const std::string& password, std::string& error);
// Removes the stored secret: remote control refuses everyone until one is set.
bool ForgetControlSecret();
bool VerifyControlSecret(
    const std::string& offered);  // constant-time compare; false when none is set

// True when `offered` equals `secret` (both at most kMaxPasswordLength
// bytes; longer offers never match). Takes the same time for every offer of
// a given secret, so that timing tells nothing about how much matched.
bool SecretsMatch(const std::string& offered, const std::string& secret);
