/*
 * Checks a user's password through PAM loaded at run time, with its functions resolved once into a
 * static PamLibrary. CheckPassword starts a transaction for its service name, with a conversation
 * that answers prompts from the given password. It turns off the failure delay, then authenticates
 * and checks the account, both silently. The first failing step's code and PAM's text for it go
 * into the returned PamCheck. Once the transaction has started, it is ended with the last code on
 * every path.
 */
#include "common/pam_check.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dynamic_library.h"

namespace {

const std::vector<std::string> kPamLibraryNames = {"libpam.so.0", "libpam.so"};
constexpr const char* kPamService = "orvandel";

struct PamLibrary {
    decltype(&::pam_start) start = nullptr;
    decltype(&::pam_end) end = nullptr;
    decltype(&::pam_authenticate) authenticate = nullptr;
    decltype(&::pam_acct_mgmt) accountManagement = nullptr;
    decltype(&::pam_strerror) strerror = nullptr;
    decltype(&::pam_set_item) setItem = nullptr;

    explicit PamLibrary(const platform::DynamicLibrary& library)
        : start(library.Function<decltype(start)>("pam_start")),
          end(library.Function<decltype(end)>("pam_end")),
          authenticate(library.Function<decltype(authenticate)>("pam_authenticate")),
          accountManagement(library.Function<decltype(accountManagement)>("pam_acct_mgmt")),
          strerror(library.Function<decltype(strerror)>("pam_strerror")),
          setItem(library.Function<decltype(setItem)>("pam_set_item")) {}
    bool Usable() const {
        return start && end && authenticate && accountManagement && strerror && setItem;
    }
};

// Answers every hidden prompt with the password; other prompts get an
// empty answer and messages none. PAM frees the answers.
int AnswerWithPassword(int count, const pam_message** messages, pam_response** responses,
                       void* password) {
    // calloc and strdup are used because the answers are released with free. The zeroed array
    // leaves a null resp and a zero code for each message that is not a prompt.
    auto* answers = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!answers) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF)
            answers[i].resp = strdup(static_cast<const char*>(password));
        else if (style == PAM_PROMPT_ECHO_ON)
            answers[i].resp = strdup("");
    }
    *responses = answers;
    return PAM_SUCCESS;
}

// A failed check answers at once: an unattended macro has no one to slow.
void NoFailDelay(int /*status*/, unsigned /*delay*/, void* /*data*/) {}

PamCheck Failed(const PamLibrary& pam, pam_handle_t* handle, int code) {
    PamCheck check;
    check.code = code;
    check.problem = pam.strerror(handle, code);
    return check;
}

}  // namespace

PamCheck CheckPassword(const std::string& user, const std::string& password) {
    static const PamLibrary pam(platform::OptionalLibrary(kPamLibraryNames));
    if (!pam.Usable()) {
        PamCheck missing;
        missing.problem = "the authentication library (libpam) is not available";
        return missing;
    }
    // The password's own buffer becomes the conversation's data. It outlives the transaction
    // because pam.end runs before this function returns.
    const pam_conv conversation{AnswerWithPassword, const_cast<char*>(password.c_str())};
    pam_handle_t* handle = nullptr;
    int code = pam.start(kPamService, user.c_str(), &conversation, &handle);
    if (code != PAM_SUCCESS) return Failed(pam, handle, code);
    void (*noDelay)(int, unsigned, void*) = NoFailDelay;
    // PAM_FAIL_DELAY takes the function itself as the item, so NoFailDelay stands in for any delay
    // a module asks for.
    pam.setItem(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(noDelay));
    code = pam.authenticate(handle, PAM_SILENT);
    // The account check runs only when authentication succeeded, so code holds the first failure.
    if (code == PAM_SUCCESS) code = pam.accountManagement(handle, PAM_SILENT);
    PamCheck check = code == PAM_SUCCESS ? PamCheck{true, 0, {}} : Failed(pam, handle, code);
    // pam_end receives the final status, so the modules learn whether the check passed.
    pam.end(handle, code);
    return check;
}
