/*
 * Follows an SMTP dialogue through libcurl's debug stream. DebugCallback routes outgoing command
 * lines to OnCommand, incoming reply lines to OnReply, and body data to OnBodySent. OnCommand
 * moves the step on by the command word, and OnReply keeps the three-digit reply code and records
 * refused recipients. FailureText joins the last code with the current step's text.
 */
#include "smtp_dialogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr std::size_t kCodeLength = 3;
constexpr int kPositiveClass = 2;
constexpr int kClassDivisor = 100;

// Only data is upper-cased, so word must be given in capitals.
bool StartsWith(const char* data, std::size_t size, const char* word) {
    const std::size_t length = std::strlen(word);
    if (size < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(data[i])) != word[i]) return false;
    return true;
}

std::string StripLineEnd(const char* data, std::size_t size) {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

void SmtpDialogue::OnCommand(const char* data, std::size_t size) {
    if (StartsWith(data, size, "MAIL FROM")) {
        step = SmtpStep::kMail;
    } else if (StartsWith(data, size, "RCPT TO")) {
        step = SmtpStep::kRecipient;
        const std::size_t prefix = std::min(size, std::strlen("RCPT TO:"));
        // "RCPT TO:<a@b>\r\n" leaves "<a@b>".
        currentRecipient = StripLineEnd(data + prefix, size - prefix);
    } else if (StartsWith(data, size, "DATA")) {
        step = SmtpStep::kData;
    } else if (StartsWith(data, size, "QUIT")) {
        // Sent after a failure too: the failed step's reply is the one to tell.
        quitting = true;
    } else if (step == SmtpStep::kGreeting) {
        // Any other command sent before MAIL FROM is taken as the hello.
        step = SmtpStep::kHello;
    }
}

void SmtpDialogue::OnReply(const char* data, std::size_t size) {
    // Replies after QUIT are ignored, so lastCode keeps the failed step's code.
    if (size < kCodeLength || quitting) return;
    int code = 0;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(data[i]))) return;
        code = code * 10 + (data[i] - '0');
    }
    lastCode = code;
    // For example, "550 No such user" during RCPT adds "<a@b> (550 No such user)". Clearing the
    // recipient keeps further lines of the same reply from adding it again.
    if (step == SmtpStep::kRecipient && code / kClassDivisor != kPositiveClass &&
        !currentRecipient.empty()) {
        refused.push_back(currentRecipient + " (" + StripLineEnd(data, size) + ")");
        currentRecipient.clear();
    }
}

std::string SmtpDialogue::FailureText() const {
    const char* text = nullptr;
    switch (step) {
        case SmtpStep::kGreeting:
            return "Server didn't respond.";
        case SmtpStep::kData:
            text = "SMTP server not ready for data";
            break;
        case SmtpStep::kQuit:
            text = "SMTP server didn't terminate session";
            break;
        case SmtpStep::kHello:
        case SmtpStep::kMail:
        case SmtpStep::kRecipient:
        case SmtpStep::kBody:
            text = "SMTP server error";
            break;
    }
    return std::to_string(lastCode) + ":" + text;
}

int SmtpDialogue::DebugCallback(CURL*, curl_infotype type, char* data, std::size_t size,
                                void* self) {
    auto* dialogue = static_cast<SmtpDialogue*>(self);
    if (type == CURLINFO_HEADER_OUT) dialogue->OnCommand(data, size);
    if (type == CURLINFO_HEADER_IN) dialogue->OnReply(data, size);
    if (type == CURLINFO_DATA_OUT) dialogue->OnBodySent();
    // libcurl requires the debug callback to return 0.
    return 0;
}
