#pragma once
// Follows an SMTP dialogue through libcurl's debug stream: which step the
// client is in and the code of the last reply, so that a failure can be
// told in the step's words. Commands are only classified, never kept: the
// AUTH line carries the password.
#include <curl/curl.h>

#include <string>
#include <vector>

enum class SmtpStep { kGreeting, kHello, kMail, kRecipient, kData, kBody, kQuit };

struct SmtpDialogue {
    SmtpStep step = SmtpStep::kGreeting;
    int lastCode = 0;
    bool quitting = false;
    std::string currentRecipient;
    std::vector<std::string> refused;

    void OnCommand(const char* data, std::size_t size);
    void OnReply(const char* data, std::size_t size);
    void OnBodySent() {
        if (step == SmtpStep::kData) step = SmtpStep::kBody;
    }
    // The last error text for a failure in the current step.
    std::string FailureText() const;

    static int DebugCallback(CURL*, curl_infotype type, char* data, std::size_t size, void* self);
};
