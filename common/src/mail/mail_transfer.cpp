/*
 * Applies the libcurl options that every mail transfer shares and turns curl errors into text.
 * StopCheck is the transfer-progress callback; it returns nonzero, which aborts the transfer, on a
 * stop request or when the caller's cancel flag is set.
 */
#include "mail_transfer.h"

#include "platform/stop_request.h"

namespace {

// Called about once a second while a transfer waits: a stop request ends it.
int StopCheck(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // cancel is the XFERINFODATA pointer and may be null.
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    return platform::StopRequested() || (flag && flag->load()) ? 1 : 0;
}

}  // namespace

bool ApplyMailOptions(const CurlLibrary& curl, CURL* handle, const MailTransferOptions& options,
                      char* errorBuffer, const std::atomic<bool>* cancel) {
    constexpr long kOn = 1;
    constexpr long kOff = 0;
    constexpr long kMillisecondsPerSecond = 1000;
    // Below one byte a second for the whole time-out counts as a dead server.
    constexpr long kLowSpeedBytes = 1;
    constexpr long kVerifyHostName = 2;
    // Only the URL and the error buffer decide the result; the other settings are not checked.
    bool ok = curl.easySetopt(handle, CURLOPT_URL, options.url.c_str()) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
    // Keeps libcurl from using signals for its time-outs.
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, kOn);
    curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                    options.timeoutSeconds * kMillisecondsPerSecond);
    curl.easySetopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.timeoutSeconds);
    // Aborts when the speed stays under 1 byte a second for timeoutSeconds.
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_TIME, options.timeoutSeconds);
    // Progress must be on for StopCheck to be called.
    curl.easySetopt(handle, CURLOPT_NOPROGRESS, kOff);
    curl.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &StopCheck);
    curl.easySetopt(handle, CURLOPT_XFERINFODATA, cancel);
    // TLS is used when the server offers it, and the transfer otherwise goes on in plain text.
    curl.easySetopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYPEER, kOn);
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
    if (!options.caFile.empty()) curl.easySetopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
    // Credentials are set only when there is a user; the password may be empty.
    if (!options.user.empty()) {
        curl.easySetopt(handle, CURLOPT_USERNAME, options.user.c_str());
        curl.easySetopt(handle, CURLOPT_PASSWORD, options.password.c_str());
    }
    return ok;
}

std::string DescribeCurlError(const CurlLibrary& curl, CURLcode code, const char* errorBuffer) {
    std::string text = curl.easyStrerror(code);
    if (errorBuffer && *errorBuffer) text += std::string(": ") + errorBuffer;
    return text;
}
