#pragma once
// The options every mail transfer shares: time-outs, TLS when offered or
// asked for, certificate checks against the system's store (and the
// configured CA file), the login, and an end on a stop request.
#include <atomic>
#include <string>

#include "../net/curl_library.h"
#include "common/mail_server.h"

struct MailTransferOptions {
    std::string url;
    std::string user;
    std::string password;
    std::string caFile;
    long timeoutSeconds = kDefaultMailTimeoutSeconds;
};

// `cancel`, when set, ends the transfer as a stop request does.
bool ApplyMailOptions(const CurlLibrary& curl, CURL* handle, const MailTransferOptions& options,
                      char* errorBuffer, const std::atomic<bool>* cancel);
// curl's reason for `code`, with the detail it left in the error buffer.
std::string DescribeCurlError(const CurlLibrary& curl, CURLcode code, const char* errorBuffer);

// What one SMTP or POP3 client keeps between its calls: the library, the
// connection handle (libcurl reuses its connection), the options and the
// error text libcurl leaves.
struct MailSession {
    explicit MailSession(const CurlLibrary& library) : curl(library), handle(library) {}
    const CurlLibrary& curl;
    CurlHandle handle;
    MailTransferOptions options;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};
