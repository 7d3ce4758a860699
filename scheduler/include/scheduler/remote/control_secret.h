#pragma once
// The secret that remote control (the control protocol, the SOAP service) asks for.
#include <string>

bool LoadControlSecret(std::string& password, std::string& error);  // false: none set or unreadable
bool StoreControlSecret(const std::string& password, std::string& error);
bool VerifyControlSecret(
    const std::string& offered);  // constant-time compare; false when none is set
