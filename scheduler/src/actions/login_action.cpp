/*
 * Checks a user's password with PAM and then switches the calling thread to that user, as a
 * scheduled action. The thread's identity from before its first login is kept in t_original. A
 * later Run switches back to that identity first, and RestoreThreadIdentity lets other code return
 * to it. The password exists only inside a WipedText while it is checked, and the result is text
 * in m_strResult.
 */
#include "scheduler/actions/login_action.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "common/pam_check.h"
#include "platform/thread_identity.h"

VESK_IMPLEMENT_SERIAL(CLogin, CBaseAction, 1);

namespace {

// Who this thread was before its first login.
thread_local std::optional<platform::ThreadIdentity> t_original;

// A password held only for as long as the object lives, then overwritten.
class WipedText {
  public:
    explicit WipedText(std::string text) : m_text(std::move(text)) {}
    // Clears the whole capacity, so spare bytes past the text are overwritten as well.
    ~WipedText() { explicit_bzero(m_text.data(), m_text.capacity()); }
    // Copies are deleted so the password never exists in a copy that is not wiped.
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
    const std::string& Text() const { return m_text; }

  private:
    std::string m_text;
};

}  // namespace

CLogin::CLogin(const CLogin& other) : CBaseAction(other) {
    CopyFields(other);
}

CLogin& CLogin::operator=(const CLogin& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void CLogin::CopyFields(const CLogin& other) {
    m_strUserName = other.m_strUserName;
    m_strPassword = other.m_strPassword;
    m_strDomain = other.m_strDomain;
    m_nLogonType = other.m_nLogonType;
    m_nLogonProvider = other.m_nLogonProvider;
    m_nReserved1 = other.m_nReserved1;
    m_nReserved2 = other.m_nReserved2;
}

std::string CLogin::GetLastResultAsString() const {
    return m_bRan ? m_strResult : "None";
}

void CLogin::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strUserName);
    ar.String(m_strPassword);
    ar.String(m_strDomain);
    for (int* value : {&m_nLogonType, &m_nLogonProvider, &m_nReserved1, &m_nReserved2})
        ar.Int(*value);
}

// Returns false, keeping t_original, when no login is active or the switch back fails.
bool CLogin::RestoreThreadIdentity() {
    if (!t_original) return false;
    if (platform::SwitchThreadIdentity(*t_original) != 0) return false;
    t_original.reset();
    return true;
}

void CLogin::Fail(const std::string& user, const std::string& why) {
    m_strResult = "Login of the user " + user + " failed: " + why;
    LogError(m_strResult);
}

bool CLogin::SwitchTo(const std::string& user) {
    platform::ThreadIdentity target;
    int error = platform::UserIdentity(user, target);
    if (error == 0) error = platform::SwitchThreadIdentity(target);
    if (error != 0) {
        Fail(user, std::string("cannot act as this user: ") + std::strerror(error));
        return false;
    }
    return true;
}

void CLogin::Run() {
    m_bRan = true;
    m_bLoggedIn = false;
    const std::string user = TranslateString(m_strUserName, false);
    // A second login starts from the thread's own identity: only that one
    // may switch users.
    if (t_original && !RestoreThreadIdentity())
        return Fail(user, "the thread cannot go back to its own user");
    if (user.empty()) return Fail(user, "no user name");
    if (geteuid() != 0) return Fail(user, "switching users needs root");
    // Taken after any restore, so this is the thread's own identity.
    const platform::ThreadIdentity original = platform::CurrentThreadIdentity();
    {
        // The block ends before the switch, so the password is wiped before the thread changes
        // user.
        const WipedText password(TranslateString(m_strPassword, false));
        const PamCheck check = CheckPassword(user, password.Text());
        if (!check.ok) return Fail(user, check.problem);
    }
    if (!SwitchTo(user)) return;
    // Recorded only after the switch has succeeded, so a failed login leaves nothing to restore.
    t_original = original;
    m_bLoggedIn = true;
    m_strResult = "Success";
}
