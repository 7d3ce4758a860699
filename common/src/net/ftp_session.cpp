// Logging in and out, the current remote directory, and the settings.
#include "ftp_session.h"

#include "ftp_replies.h"

namespace {

// Passed where a libcurl boolean option expects a long of 1.
constexpr long kOn = 1;

// The explicit length of 3 keeps the NUL in the set of characters searched for. A CR, LF or NUL
// inside a user name or password would end the USER or PASS command early.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// Reads FEAT's reply as it passes: a line naming MLST means MLSD listings.
std::size_t OnReplyLine(char* data, std::size_t size, std::size_t count, void* session) {
    // Returning the full byte count tells libcurl the reply line was taken; any other count would
    // abort the request.
    const std::size_t bytes = size * count;
    // Only ever sets the flag. Each login builds a new session, so the flag starts false and is
    // set once any FEAT line names MLST.
    if (FeatureLineNamesMlst(std::string_view(data, bytes)))
        static_cast<FtpSession*>(session)->hasMlsd = true;
    return bytes;
}

// Connects and logs in; the server's directory after the login (its PWD
// reply) becomes the current directory.
bool Connect(FtpState& state, FtpSession& session) {
    const CurlLibrary& curl = session.curl;
    CURL* handle = session.handle.Get();
    // Resets the handle's options and applies the session's URL, login and transfer settings
    // before the login-only options below are added.
    if (!PrepareFtpRequest(state, session, session.baseUrl))
        return FtpFailed(state, "libcurl refused the server address");
    CurlList commands(curl);
    // '*': a server without FEAT still lets the login succeed.
    commands.Append("*FEAT");
    // MLSD's facts: the Unix mode tells read-only files where the server
    // offers it ("perm" only tells what this login may do).
    commands.Append("*OPTS MLST type;size;sizd;modify;create;perm;unix.mode;");
    // No file is listed or fetched: the request only connects, logs in and runs the quoted
    // commands.
    curl.easySetopt(handle, CURLOPT_NOBODY, kOn);
    curl.easySetopt(handle, CURLOPT_QUOTE, commands.Get());
    // Every reply line, FEAT's included, passes through OnReplyLine, with the session as its
    // context.
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, &OnReplyLine);
    curl.easySetopt(handle, CURLOPT_HEADERDATA, &session);
    const bool ok = PerformFtpRequest(state, session, "logging in to " + session.baseUrl);
    // Cleared before `commands` is destroyed on return, so later requests on the reused handle
    // neither repeat FEAT and OPTS nor point at a freed list.
    curl.easySetopt(handle, CURLOPT_QUOTE, nullptr);
    if (!ok) return false;
    char* entryPath = nullptr;
    // libcurl's record of the PWD reply after login. It may stay null.
    curl.easyGetinfo(handle, CURLINFO_FTP_ENTRY_PATH, &entryPath);
    // Only an absolute entry path is taken, normalised against the root; otherwise the directory
    // stays "/".
    if (entryPath && entryPath[0] == '/') session.directory = *ResolveRemotePath("/", entryPath);
    return true;
}

}  // namespace

bool Ftp_Available() {
    const CurlLibrary& curl = Curl();
    // Only the failure path takes the lock, to record the reason.
    if (curl.Usable()) return true;
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    state.lastError = "Unable to locate the FTP functions of libcurl: " + curl.problem;
    return false;
}

std::string Ftp_LastError() {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    return state.lastError;
}

// The old session is dropped and the error cleared first. The new session is stored only after
// Connect succeeds, so after any failure nobody is logged in.
int Ftp_Login(const std::string& server, const std::string& user, const std::string& password,
              int passive) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    state.session.reset();
    state.lastError.clear();
    const CurlLibrary& curl = Curl();
    if (!curl.Usable())
        return FtpFailed(state, "Unable to locate the FTP functions of libcurl: " + curl.problem);
    std::string problem;
    // state.port is used when the server text names no port of its own.
    const std::string url = FtpServerUrl(server, state.port, problem);
    if (url.empty()) return FtpFailed(state, problem);
    if (HasLineBreak(user) || HasLineBreak(password))
        return FtpFailed(state, "the user name or password holds a line break");
    auto session = std::make_unique<FtpSession>(curl);
    if (!session->handle.Get()) return FtpFailed(state, "libcurl could not make a handle");
    session->baseUrl = url;
    session->user = user;
    session->password = password;
    session->passive = passive != 0;
    // Connect has set the error; returning drops the new session and its handle.
    if (!Connect(state, *session)) return 0;
    state.session = std::move(session);
    return 1;
}

int Ftp_Logout() {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    if (!ActiveSession(state)) return 0;
    state.session.reset();  // the handle's cleanup sends QUIT
    return 1;
}

bool Ftp_LoggedIn() {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    return state.session != nullptr;
}

int Ftp_GetDirectory(std::string& directory) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    const FtpSession* session = ActiveSession(state);
    if (!session) return 0;
    // On a 0 return `directory` is left untouched.
    directory = session->directory;
    return 1;
}

int Ftp_ChangeDirectory(const std::string& directory) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    FtpSession* session = ActiveSession(state);
    if (!session) return 0;
    // Resolved against the current directory, so from "/pub" the text "../etc" gives "/etc". It is
    // empty for an empty name or one holding a line break.
    const std::optional<std::string> target = ResolveRemotePath(session->directory, directory);
    if (!target) return FtpFailed(state, "no directory is named");
    if (!PrepareFtpRequest(state, *session, FtpDirectoryUrl(*session, *target))) return 0;
    // With no body, the request makes libcurl change into the directory without listing it.
    session->curl.easySetopt(session->handle.Get(), CURLOPT_NOBODY, kOn);
    if (!PerformFtpRequest(state, *session, "changing to " + *target)) return 0;
    // Updated only after the server accepted the change, so a failed change leaves the old
    // directory.
    session->directory = *target;
    return 1;
}

void Ftp_UseAsciiTransfer(int ascii) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    // Kept in the shared state, not the session, so it outlasts logouts and applies to later
    // transfers.
    state.ascii = ascii != 0;
}

void Ftp_UsePort(int port) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    // Read only when a login builds its URL, so it affects the next login, not the current
    // session.
    state.port = port;
}
