/*
 * Makes SOAP calls over HTTP or HTTPS with libcurl and basic authentication. Invoke builds the
 * request and posts it on a fresh easy handle set up by SetTransferOptions. Collect gathers the
 * body up to kMaxSoapMessageBytes. Answered turns transport and status failures into error text,
 * and ParseReply extracts the result. InvokeBool then parses that result as a boolean. Each call
 * owns its handle and header list, so between calls the Client keeps its URL, password, timeout
 * and certificate file rather than a handle.
 */
#include "scheduler/remote/soap_client.h"

#include <curl/curl.h>

#include <memory>

#include "platform/stop_request.h"

namespace soap {
namespace {

constexpr long kHttpOk = 200;
constexpr long kHttpServerError = 500;  // SOAP faults come with it
constexpr long kHttpUnauthorized = 401;

struct Received {
    std::string body;
    bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so the body never grows past the limit. Returning fewer bytes than
    // were given makes libcurl end the transfer with a write error.
    if (received->body.size() + bytes > kMaxSoapMessageBytes) {
        received->tooLarge = true;
        return 0;  // ends the transfer
    }
    received->body.append(data, bytes);
    return bytes;
}

// Ends the transfer at a stop request.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return platform::StopRequested() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void EnsureCurlReady() {
    // The function-local static runs curl_global_init once, on first use, even with several
    // threads. A failure is not retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

}  // namespace

Client::Client(std::string url, std::string password, int timeoutMs)
    : m_url(std::move(url)), m_password(std::move(password)), m_timeoutMs(timeoutMs) {}

bool Client::Invoke(const std::string& method, const std::vector<Param>& params,
                    std::string& result, std::string& error) const {
    EnsureCurlReady();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, ListDeleter> headers;
    // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting before
    // it sends the body.
    for (const std::string& line : {std::string("Content-Type: text/xml; charset=utf-8"),
                                    "SOAPAction: \"#" + method + "\"", std::string("Expect:")}) {
        // curl_slist_append returns the new head, or null while leaving the old list intact.
        // Releasing and then resetting hands ownership to the new head without freeing the shared
        // nodes.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) break;
        headers.release();
        headers.reset(grown);
    }
    if (!curl || !headers) {
        error = "libcurl could not start a transfer";
        return false;
    }
    const std::string request = BuildRequest(method, params);
    Received received;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // CURLOPT_POSTFIELDS does not copy the data, so request must outlive curl_easy_perform, which
    // it does as a local here.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    SetTransferOptions(handle);
    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    // status stays 0 when no response arrived.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (!Answered(method, code, received.tooLarge, status, error)) return false;
    return ParseReply(received.body, method, result, error);
}

void Client::SetTransferOptions(void* handle) const {
    curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
    // Only http and https are allowed, so a URL with any other scheme fails.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which a multithreaded program requires.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERNAME, kUserName);
    curl_easy_setopt(handle, CURLOPT_PASSWORD, m_password.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    // libcurl calls Progress only while NOPROGRESS is off.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
    // Without a file, libcurl uses its default certificate bundle.
    if (!m_caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, m_caFile.c_str());
}

bool Client::Answered(const std::string& method, int code, bool tooLarge, long status,
                      std::string& error) {
    // tooLarge is tested first because the write abort in Collect also shows up as a curl error
    // code.
    if (tooLarge) {
        error = "the reply to " + method + " is larger than " +
                std::to_string(kMaxSoapMessageBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        error = method + " was stopped: the program is stopping";
    } else if (code != CURLE_OK) {
        error = method + " failed: " + curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (status == kHttpUnauthorized) {
        error = method + " was refused: wrong password";
    } else if (status == kStatusTooManyWrongPasswords) {
        error = method + " was refused: too many wrong passwords from this address; try later";
    } else if (status != kHttpOk && status != kHttpServerError) {
        error = method + " failed: HTTP status " + std::to_string(status);
    } else {
        return true;
    }
    return false;
}

bool Client::InvokeBool(const std::string& method, const std::vector<Param>& params, bool& result,
                        std::string& error) const {
    std::string text;
    if (!Invoke(method, params, text, error)) return false;
    if (!ParseBool(text, result)) {
        error = "the result of " + method + " is not a boolean";
        return false;
    }
    return true;
}

}  // namespace soap
