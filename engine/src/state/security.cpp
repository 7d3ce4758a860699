// The security context: the current user and domain, and impersonation.
//
// Switching to another user needs a per-thread user switch through PAM,
// which this version does not have yet: ImpersonateOn logs its steps as the
// logon would and fails, so the command reports error 107.
#include <unistd.h>

#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/win_error.h"

namespace {

// "A required privilege is not held by the client."
constexpr std::uint32_t kErrorPrivilegeNotHeld = 1314;

std::string DomainOfHost(const std::string& host) {
    const size_t dot = host.find('.');
    return dot == std::string::npos ? host : host.substr(dot + 1);
}

}  // namespace

int COVEngine::GetUserDomain(std::string& user, std::string& domain) {
    user = UserName();
    domain = DomainOfHost(ComputerName());
    if (user.empty()) {
        OVLogError("Unable to open process token for security check: 0x%08X: %s", 0u,
                   "no user name for this process");
        return 0;
    }
    return 1;
}

int COVEngine::EnableTCBPrivileges() {
    if (::geteuid() == 0) return 1;
    OVLogError("*******************************************");
    OVLogError("This account does not have the privilege to 'Act as part of the operating system'");
    OVLogError("You must enable this privilege for Orvandel to impersonate other accounts");
    OVLogError("The error was: %s", "the program does not run as root");
    OVLogError("*******************************************");
    return 0;
}

int COVEngine::ImpersonateOn(const std::string& domain, const std::string& user,
                             const std::string& /*password*/, std::uint32_t* error) {
    std::string currentUser, currentDomain;
    GetUserDomain(currentUser, currentDomain);
    OVLogError("Impersonate: Initial user: %s from domain %s", currentUser.c_str(),
               currentDomain.c_str());
    EnableTCBPrivileges();
    if (m_bImpersonating) {
        OVLogError("Impersonate: Already impersonating another user, call RestoreUser first");
        return 0;
    }
    OVLogError("Local logon from %s\\%s: %u - %s", domain.c_str(), user.c_str(),
               kErrorPrivilegeNotHeld, "switching users is not available in this version");
    if (error) *error = kErrorPrivilegeNotHeld;
    return 0;
}

void COVEngine::ImpersonateOff() {
    if (!m_bImpersonating) {
        OVLogError("RestoreUser: Impersonation is not active, no user to restore");
        return;
    }
    m_bImpersonating = 0;
}
