// The security context: the current user and domain, and impersonation.
//
// Impersonation checks the password with PAM, as a logon would, then
// switches the effective user and groups of the calling (macro) thread
// only; the program's other threads stay as they are. It needs root.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/pam_check.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/thread_identity.h"
#include "platform/win_error.h"

namespace {

// "A required privilege is not held by the client."
constexpr std::uint32_t kErrorPrivilegeNotHeld = 1314;
// "The user name or password is incorrect."
constexpr std::uint32_t kErrorLogonFailure = 1326;

// Who the macro thread was before it took another user's identity.
thread_local std::optional<platform::ThreadIdentity> t_original;

// Takes everything after the first dot, e.g. "build7.lab.local" gives "lab.local"; a name without
// a dot is returned whole.
std::string DomainOfHost(const std::string& host) {
    const size_t dot = host.find('.');
    return dot == std::string::npos ? host : host.substr(dot + 1);
}

}  // namespace

// Both outputs are filled even on failure; only an empty user name fails, and the code logged with
// it is always 0.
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

// Only checks for an effective user id of 0 and grants nothing; otherwise it logs the banner and
// returns 0.
int COVEngine::EnableTCBPrivileges() {
    if (::geteuid() == 0) return 1;
    OVLogError("*******************************************");
    OVLogError("This account does not have the privilege to 'Act as part of the operating system'");
    OVLogError("You must enable this privilege for Orvandel to impersonate other accounts");
    OVLogError("The error was: %s",
               "switching users needs root (the program does not run as root)");
    OVLogError("*******************************************");
    return 0;
}

// Steps run in order: refuse when this thread already impersonates, require root, check the
// password, then look up the user and switch the thread's identity. Each refusal returns 0; *error
// gets 1314, 1326 or the errno value of the lookup or switch, and is left alone when already
// impersonating.
int COVEngine::ImpersonateOn(const std::string& domain, const std::string& user,
                             const std::string& password, std::uint32_t* error) {
    std::string currentUser, currentDomain;
    GetUserDomain(currentUser, currentDomain);
    OVLogError("Impersonate: Initial user: %s from domain %s", currentUser.c_str(),
               currentDomain.c_str());
    // t_original is per thread, so only an impersonation started on this thread blocks a second
    // one.
    if (t_original) {
        OVLogError("Impersonate: Already impersonating another user, call RestoreUser first");
        return 0;
    }
    if (!EnableTCBPrivileges()) {
        OVLogError("Local logon from %s\\%s: %u - %s", domain.c_str(), user.c_str(),
                   kErrorPrivilegeNotHeld, "switching users needs root");
        if (error) *error = kErrorPrivilegeNotHeld;
        return 0;
    }
    const PamCheck check = CheckPassword(user, password);
    if (!check.ok) {
        OVLogError("Local logon from %s\\%s: %u - %s", domain.c_str(), user.c_str(),
                   kErrorLogonFailure, check.problem.c_str());
        if (error) *error = kErrorLogonFailure;
        return 0;
    }
    OVLogError("Local logon succeeded for %s, %s", user.c_str(), domain.c_str());
    platform::ThreadIdentity target;
    // Captured before the switch so that ImpersonateOff can put it back.
    const platform::ThreadIdentity original = platform::CurrentThreadIdentity();
    int failure = platform::UserIdentity(user, target);
    if (!failure) failure = platform::SwitchThreadIdentity(target);
    if (failure) {
        OVLogError("Error attempting impersonation: %s", std::strerror(failure));
        if (error) *error = static_cast<std::uint32_t>(failure);
        return 0;
    }
    // Recorded only after a successful switch, so a failed attempt leaves nothing to restore.
    t_original = original;
    m_bImpersonating = 1;
    GetUserDomain(currentUser, currentDomain);
    OVLogError("Impersonate: Result user: %s from domain %s", currentUser.c_str(),
               currentDomain.c_str());
    return 1;
}

// Switches the thread back to the identity saved by ImpersonateOn. If that fails the saved
// identity is kept and 0 is returned, so the call can be repeated.
int COVEngine::ImpersonateOff() {
    if (!t_original) {
        OVLogError("RestoreUser: Impersonation is not active, no user to restore");
        return 0;
    }
    std::string user, domain;
    GetUserDomain(user, domain);
    OVLogError("RestoreUser: Initial user: %s from domain %s", user.c_str(), domain.c_str());
    const int failure = platform::SwitchThreadIdentity(*t_original);
    if (failure) {
        OVLogError("RestoreUser: Unable to restore original security context: 0X%08X",
                   static_cast<unsigned>(failure));
        return 0;
    }
    t_original.reset();
    m_bImpersonating = 0;
    GetUserDomain(user, domain);
    OVLogError("RestoreUser: Result user: %s from domain %s", user.c_str(), domain.c_str());
    return 1;
}
