/*
 * Sends a CMailMessage over SMTP through libcurl. Connect turns the server name and mail settings
 * into a Session with a configured easy handle. SendMessage connects when needed, formats the
 * message, then calls transmit_message. That method sets the sender, the recipient list, an upload
 * reader and a debug tracer on the handle, and runs one transfer. A failure is put into words from
 * the SmtpDialogue's record of step and reply code. Errors land in m_sError, with m_connectFailed
 * marking those that arose while connecting. Refused recipients land in m_refused.
 */
#include "common/smtp.h"

#include <algorithm>
#include <cstring>

#include "../net/curl_library.h"
#include "common/mail_server.h"
#include "mail_transfer.h"
#include "smtp_dialogue.h"

namespace {

// CURLOPT_MAIL_RCPT_ALLOWFAILS, spelled by number: its name changed between
// libcurl versions (7.69 to 8.1 spell it with three Ls).
constexpr auto kAllowRecipientFailures = static_cast<CURLoption>(CURLOPTTYPE_LONG + 290);

// "Name <a@b>" or "a@b": the address alone.
std::string AddressPart(const std::string& text) {
    const auto open = text.find('<');
    const auto close = text.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return text.substr(open + 1, close - open - 1);
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The header, then the body pieces, as libcurl asks for the upload.
struct UploadSource {
    // The header is held by reference, so it must outlive the transfer.
    const std::string& header;
    std::size_t headerOffset = 0;
    MailBodyReader body;

    // Fills libcurl's buffer with the rest of the header first, then with body bytes. For example,
    // with room 100 and 30 header bytes left, 30 come from the header and up to 70 from the body
    // reader. Once both are spent it returns 0, which ends the upload.
    static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* source = static_cast<UploadSource*>(self);
        const std::size_t room = size * count;
        const std::size_t fromHeader = std::min(room, source->header.size() - source->headerOffset);
        std::memcpy(buffer, source->header.data() + source->headerOffset, fromHeader);
        source->headerOffset += fromHeader;
        if (fromHeader == room) return room;
        const std::size_t fromBody = source->body.Read(buffer + fromHeader, room - fromHeader);
        // The abort fails the transfer. transmit_message then reports the reader's own problem.
        if (source->body.Failed()) return CURL_READFUNC_ABORT;
        return fromHeader + fromBody;
    }
};

// The checks run in order: a stop, then a failure to reach the host, then no greeting, then a
// failed hello (libcurl's text), then no reply code or a timeout (a socket error). Otherwise the
// dialogue's step text is used, such as "550:SMTP server error" for a refused recipient.
std::string FailureText(CURLcode code, const SmtpDialogue& dialogue, const std::string& host,
                        const std::string& curlText) {
    if (code == CURLE_ABORTED_BY_CALLBACK) return "Stopped";
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT)
        return "Unable to connect to server: \"" + host + "\"";
    if (dialogue.step == SmtpStep::kGreeting) return "Server didn't respond.";
    if (dialogue.step == SmtpStep::kHello) return curlText;
    if (dialogue.lastCode == 0 || code == CURLE_OPERATION_TIMEDOUT)
        return "Socket Error: " + curlText;
    return dialogue.FailureText();
}

}  // namespace

struct CSMTP::Session : MailSession {
    using MailSession::MailSession;
};

CSMTP::CSMTP(const char* server, unsigned port)
    : m_sMailerName(server ? server : ""), m_nPort(port) {}

CSMTP::~CSMTP() {
    Disconnect();
}

void CSMTP::SetServerProperties(const char* server, unsigned port) {
    m_sMailerName = server ? server : "";
    m_nPort = port;
}

// Always returns 0, so callers can write "return Fail(...)". In a bool function that 0 becomes
// false.
int CSMTP::Fail(const std::string& text, bool connectPhase) {
    m_sError = text;
    m_connectFailed = connectPhase;
    return 0;
}

int CSMTP::Connect() {
    // Error state and the stop flag are reset on every call. An already connected client then
    // returns 1 without further checks.
    m_sError.clear();
    m_connectFailed = m_transportMissing = false;
    m_cancel = false;
    if (m_bConnected) return 1;
    const CurlLibrary& curl = Curl();
    if (!curl.Usable()) {
        m_transportMissing = true;
        return Fail("Sending mail needs libcurl: " + curl.problem, true);
    }
    const MailServerUrl server = ParseMailServer(m_sMailerName, "smtp", "smtps", m_nPort);
    if (!server.ok) return Fail(server.problem, true);
    const MailSettings settings = LoadMailSettings();
    if (!settings.problem.empty()) return Fail(settings.problem, true);
    auto session = std::make_unique<Session>(curl);
    if (!session->handle.Get()) return Fail("Not enough memory", true);
    session->options = {server.url, settings.user, settings.password, settings.caFile,
                        settings.timeoutSeconds};
    // The address of m_cancel goes to the options, which is how a stop reaches a running transfer.
    if (!ApplyMailOptions(curl, session->handle.Get(), session->options, session->errorBuffer,
                          &m_cancel))
        return Fail("Unable to create the socket.", true);
    // The session is stored only after every step succeeded, so a failed Connect leaves no
    // half-built session behind.
    m_session = std::move(session);
    m_bConnected = true;
    return 1;
}

int CSMTP::Disconnect() {
    // Cleaning the handle up ends the session with QUIT.
    m_session.reset();
    m_bConnected = false;
    return 1;
}

int CSMTP::SendMessage(CMailMessage* message) {
    if (!message) return Fail("No message", false);
    if (!m_bConnected && !Connect()) return 0;
    if (!FormatMailMessage(message)) return 0;
    return transmit_message(message);
}

int CSMTP::FormatMailMessage(CMailMessage* message) {
    message->FormatMessage();
    return 1;
}

// Adds every TO, then CC, then BCC address, each in angle brackets, until GetRecipient reports no
// further index. An empty set of recipients is an error.
bool CSMTP::SetRecipients(const CMailMessage& message, CurlList& list) {
    int count = 0;
    for (const RECIPIENTS_TYPE type : {TO, CC, BCC}) {
        std::string address;
        std::string name;
        for (int i = 0; message.GetRecipient(address, name, i, type); ++i, ++count)
            if (!list.Append("<" + address + ">")) return Fail("Not enough memory", false);
    }
    if (count == 0) return Fail("The message has no recipient", false);
    return true;
}

int CSMTP::transmit_message(CMailMessage* message) {
    m_refused.clear();
    const CurlLibrary& curl = m_session->curl;
    CURL* handle = m_session->handle.Get();
    const std::string from = AddressPart(message->GetFrom());
    const std::string& sender = message->GetFrom();
    // The sender must come through HeaderSafe unchanged. An address part, if any, must pass
    // IsSafeAddress. An empty address part is allowed and gives the reverse path "<>".
    if ((!from.empty() && !CMailMessage::IsSafeAddress(from)) ||
        CMailMessage::HeaderSafe(sender) != sender)
        return Fail("Invalid sender address \"" + CMailMessage::HeaderSafe(sender) + "\"", false);
    CurlList recipients(curl);
    if (!SetRecipients(*message, recipients)) return 0;
    SmtpDialogue dialogue;
    UploadSource source{message->GetHeader(), 0,
                        MailBodyReader(message->GetBodyPieces(), message->GetCharsPerLine())};
    const std::string reversePath = "<" + from + ">";
    constexpr long kOn = 1;
    constexpr long kOff = 0;
    curl.easySetopt(handle, CURLOPT_MAIL_FROM, reversePath.c_str());
    curl.easySetopt(handle, CURLOPT_MAIL_RCPT, recipients.Get());
    // With this on, a transfer goes on when only some recipients are refused. The dialogue lists
    // the refused ones.
    curl.easySetopt(handle, kAllowRecipientFailures, kOn);
    curl.easySetopt(handle, CURLOPT_UPLOAD, kOn);
    curl.easySetopt(handle, CURLOPT_READFUNCTION, &UploadSource::Read);
    curl.easySetopt(handle, CURLOPT_READDATA, &source);
    curl.easySetopt(handle, CURLOPT_DEBUGFUNCTION, &SmtpDialogue::DebugCallback);
    curl.easySetopt(handle, CURLOPT_DEBUGDATA, &dialogue);
    // libcurl calls the debug function only in verbose mode, so without this the dialogue would
    // see nothing.
    curl.easySetopt(handle, CURLOPT_VERBOSE, kOn);
    m_session->errorBuffer[0] = '\0';
    const CURLcode code = curl.easyPerform(handle);
    // The options above point at locals of this call.
    curl.easySetopt(handle, CURLOPT_VERBOSE, kOff);
    curl.easySetopt(handle, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl.easySetopt(handle, CURLOPT_READDATA, static_cast<void*>(nullptr));
    curl.easySetopt(handle, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    m_refused = dialogue.refused;
    if (code == CURLE_OK) return 1;
    // The body reader's failure is checked first, because its abort would otherwise be described
    // as a stop.
    if (source.body.Failed()) return Fail(source.body.Problem(), false);
    const std::string curlText = DescribeCurlError(curl, code, m_session->errorBuffer);
    const bool connectPhase =
        dialogue.step == SmtpStep::kGreeting || dialogue.step == SmtpStep::kHello;
    return Fail(FailureText(code, dialogue, m_sMailerName, curlText), connectPhase);
}
