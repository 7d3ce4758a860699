/*
 * A POP3 client built on libcurl. OpenConnection parses the server, builds a Session holding one
 * easy handle and its options, and sends NOOP so that connecting and logging in happen at once.
 * Every later command goes through Exchange, which points the shared handle at the base URL plus
 * an optional message number, runs one transfer, and leaves the last "+OK" line in m_lastReply or
 * a reason in m_lastError. Commands need an open connection. CloseConnection destroys the Session,
 * which ends the server session.
 */
#include "common/pop3_client.h"

#include <cstdio>

#include "../net/curl_library.h"
#include "common/logging.h"
#include "common/mail_server.h"
#include "mail_transfer.h"

namespace {

struct Replies {
    std::string lastPositive;
    std::string lastNegative;

    // Called with each server response line. It keeps the latest "+OK" and "-ERR" lines without
    // their CR LF. It returns the full byte count, because a smaller return makes libcurl abort
    // the transfer.
    static std::size_t OnLine(char* data, std::size_t size, std::size_t count, void* self) {
        auto* replies = static_cast<Replies*>(self);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("+OK", 0) == 0) replies->lastPositive = line;
        if (line.rfind("-ERR", 0) == 0) replies->lastNegative = line;
        return size * count;
    }
};

struct BodySink {
    std::string* text = nullptr;
    bool tooLarge = false;

    // With no target string, it accepts and discards the data. Returning 0 once the limit would be
    // passed makes libcurl stop the transfer with an error, and tooLarge records that the limit
    // was the cause.
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<BodySink*>(self);
        const std::size_t bytes = size * count;
        if (!sink->text) return bytes;
        if (sink->text->size() + bytes > CPOP3Client::kMaxMessageBytes) {
            sink->tooLarge = true;
            return 0;
        }
        sink->text->append(data, bytes);
        return bytes;
    }
};

}  // namespace

// The Session type is private to CPOP3Client and reuses MailSession's constructors. Exchange
// relies on its curl, handle, options and errorBuffer.
struct CPOP3Client::Session : MailSession {
    using MailSession::MailSession;
};

CPOP3Client::CPOP3Client() = default;

CPOP3Client::~CPOP3Client() {
    CloseConnection();
}

int CPOP3Client::Init(int logging) {
    m_bLogging = logging != 0;
    return 1;
}

void CPOP3Client::Log(const std::string& text) const {
    if (m_bLogging) LogError(text);
}

int CPOP3Client::OpenConnection(const char* server, const char* user, const char* password,
                                int timeoutSeconds) {
    // Reopening first drops any earlier session, so one client never holds two.
    CloseConnection();
    m_server = server ? server : "";
    Log("Opening POP3 connection with " + m_server);
    const CurlLibrary& curl = Curl();
    const MailServerUrl url = ParseMailServer(m_server, "pop3", "pop3s", kDefaultPort);
    if (!curl.Usable() || !url.ok) {
        // A missing libcurl is reported before a bad server name.
        m_lastError = curl.Usable() ? url.problem : "Reading mail needs libcurl: " + curl.problem;
        LogError("Failed to connect to POP3 server " + m_server + ": " + m_lastError);
        return 0;
    }
    m_session = std::make_unique<Session>(curl);
    m_session->options = {url.url, user ? user : "", password ? password : "",
                          LoadMailSettings().caFile,
                          timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds};
    if (!m_session->handle.Get() ||
        !ApplyMailOptions(curl, m_session->handle.Get(), m_session->options, m_session->errorBuffer,
                          nullptr)) {
        m_lastError = "Not enough memory";
        m_session.reset();
        return 0;
    }
    // This must be set before the NOOP, since Exchange refuses to run while it is false.
    m_bLoggedIn = true;
    if (Exchange("NOOP", 0, nullptr)) return 1;
    LogError("Failed to connect to POP3 server " + m_server + ": " + m_lastError);
    CloseConnection();
    return 0;
}

int CPOP3Client::Exchange(const char* command, unsigned long number, std::string* body) {
    if (!m_bLoggedIn || !m_session) {
        m_lastError = "Not connected to a POP3 server";
        return 0;
    }
    const CurlLibrary& curl = m_session->curl;
    CURL* handle = m_session->handle.Get();
    // For example, number 3 with "DELE" gives ".../3", while number 0 gives the bare base URL with
    // a trailing slash, as STAT and NOOP use.
    const std::string url = m_session->options.url + "/" + (number ? std::to_string(number) : "");
    Replies replies;
    // A null body leaves sink.text null, so any data the server sends is dropped.
    BodySink sink{body};
    curl.easySetopt(handle, CURLOPT_URL, url.c_str());
    curl.easySetopt(handle, CURLOPT_CUSTOMREQUEST, command);
    // With no string to fill, libcurl is told not to transfer a body.
    curl.easySetopt(handle, CURLOPT_NOBODY, static_cast<long>(body == nullptr));
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, &Replies::OnLine);
    curl.easySetopt(handle, CURLOPT_HEADERDATA, &replies);
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &BodySink::OnData);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, &sink);
    // Emptied so that what DescribeCurlError reads afterwards is not left over from an earlier
    // transfer.
    m_session->errorBuffer[0] = '\0';
    const CURLcode code = curl.easyPerform(handle);
    // replies and sink are locals, so the handle must not keep pointers to them after this call
    // returns.
    curl.easySetopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    curl.easySetopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    m_lastReply = replies.lastPositive;
    if (code == CURLE_OK) return 1;
    // The size limit is named first, then a stop, then the server's own "-ERR" line, and only then
    // libcurl's description.
    m_lastError = sink.tooLarge                       ? "The message is larger than the limit"
                  : code == CURLE_ABORTED_BY_CALLBACK ? "Stopped"
                  : !replies.lastNegative.empty()
                      ? replies.lastNegative
                      : DescribeCurlError(curl, code, m_session->errorBuffer);
    return 0;
}

int CPOP3Client::TotalMessages(unsigned long& count) {
    if (!Exchange("STAT", 0, nullptr)) return 0;
    char status[8] = {};
    unsigned long messages = 0;
    unsigned long size = 0;
    // For example, "+OK 2 320" gives a status of "+OK", 2 messages and 320 bytes. The scan returns
    // 3 only when all three fields are read; "%7s" keeps the status within the 8-byte buffer.
    if (std::sscanf(m_lastReply.c_str(), "%7s %lu %lu", status, &messages, &size) != 3) {
        m_lastError = "Unexpected reply to STAT: " + m_lastReply;
        return 0;
    }
    count = messages;
    return 1;
}

unsigned long CPOP3Client::TotalMessages() {
    unsigned long count = 0;
    // Failure and an empty mailbox both yield 0, so the int overload is the one that tells them
    // apart.
    return TotalMessages(count) ? count : 0;
}

int CPOP3Client::GetMessageByNumber(unsigned long number, std::string& message) {
    const std::string command = "retr " + std::to_string(number);
    std::string text;
    // With a null command and a message number, libcurl's default request for that URL fetches the
    // message.
    if (number == 0 || !Exchange(nullptr, number, &text)) {
        Log("Never received reply from '" + command + "' command");
        return 0;
    }
    // Only the first line of the message, up to its first CR, goes to the log.
    Log("Received '" + text.substr(0, text.find('\r')) + "' from '" + command + "' command");
    message = std::move(text);
    return 1;
}

int CPOP3Client::DeleteMessage(unsigned long number) {
    return number != 0 && Exchange("DELE", number, nullptr);
}

int CPOP3Client::CloseConnection() {
    // Cleaning the handle up sends QUIT, which commits deletions.
    m_session.reset();
    m_bLoggedIn = false;
    return 1;
}
