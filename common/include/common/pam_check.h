#pragma once
// Checking a user's password with PAM (libpam, loaded at run time), as a
// logon would: authentication, then the account (expired, locked). The
// PAM service is "orvandel"; without /etc/pam.d/orvandel PAM uses "other".
#include <string>

struct PamCheck {
    bool ok = false;
    // PAM's own code and text on failure, or why PAM could not be asked.
    int code = 0;
    std::string problem;
};

PamCheck CheckPassword(const std::string& user, const std::string& password);
