// One request on the session's handle: the options every request shares,
// and the error text when it fails.
#include "ftp_session.h"
#include "platform/stop_request.h"

namespace {

constexpr long kOn = 1;
constexpr long kOff = 0;
// Below one byte a second for the whole stall time counts as a dead server.
constexpr long kLowSpeedBytes = 1;
// An active data connection listens on the address the control connection
// uses, so a loopback session never opens a port anywhere else.
constexpr const char* kActiveOnControlAddress = "-";

// Called about once a second while a request waits: a stop request ends it.
int StopCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return platform::StopRequested() ? 1 : 0;
}

}  // namespace

FtpState& TheFtpState() {
    // Never destroyed: a session still open at exit must not be cleaned up
    // after libcurl and its TLS library have shut down; the system closes
    // the connection.
    static FtpState* const state = new FtpState;
    return *state;
}

FtpSession* ActiveSession(FtpState& state) {
    state.lastError.clear();
    if (!state.session) state.lastError = "no FTP session is open (FtpLogin)";
    return state.session.get();
}

int FtpFailed(FtpState& state, const std::string& reason) {
    state.lastError = reason;
    return 0;
}

bool PrepareFtpRequest(const FtpState& state, FtpSession& session, const std::string& url) {
    const CurlLibrary& curl = session.curl;
    CURL* handle = session.handle.Get();
    curl.easyReset(handle);
    session.errorBuffer[0] = '\0';
    bool ok = curl.easySetopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "ftp") == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_ERRORBUFFER, session.errorBuffer) == CURLE_OK;
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, kOn);
    curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT, kFtpConnectTimeoutSeconds);
    curl.easySetopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, kFtpReplyTimeoutSeconds);
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_TIME, kFtpStallSeconds);
    curl.easySetopt(handle, CURLOPT_NOPROGRESS, kOff);
    curl.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &StopCheck);
    curl.easySetopt(handle, CURLOPT_USERNAME, session.user.c_str());
    curl.easySetopt(handle, CURLOPT_PASSWORD, session.password.c_str());
    curl.easySetopt(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // A passive reply's address is ignored: data goes to the control
    // connection's peer, never to an address the server names.
    curl.easySetopt(handle, CURLOPT_FTP_SKIP_PASV_IP, kOn);
    curl.easySetopt(handle, CURLOPT_FTPPORT, session.passive ? nullptr : kActiveOnControlAddress);
    curl.easySetopt(handle, CURLOPT_TRANSFERTEXT, state.ascii ? kOn : kOff);
    return ok;
}

bool PerformFtpRequest(FtpState& state, FtpSession& session, const std::string& what) {
    const CURLcode code = session.curl.easyPerform(session.handle.Get());
    if (code == CURLE_OK) return true;
    std::string reason = session.curl.easyStrerror(code);
    if (code == CURLE_ABORTED_BY_CALLBACK && platform::StopRequested())
        reason = "stopped on request";
    else if (session.errorBuffer[0])
        reason += std::string(": ") + session.errorBuffer;
    FtpFailed(state, what + " failed: " + reason);
    return false;
}
