#pragma once
// The lines the e-mail wizard adds: one SetEmail... line per field that is
// filled, the attachments, and SendEmail() last.
#include <string>
#include <vector>

struct EmailFields {
    std::string server, to, subject, body, from, bcc, cc, errorsTo, replyTo;
    std::vector<std::string> attachments;
};

// The values go in as they were typed (a value may name variables).
std::vector<std::string> EmailLines(const EmailFields& fields);
