// Message fields, recipient lists and server texts come from macros and
// schedules: whatever they hold, the header keeps one field a line and ends
// once, and a server text is either refused or a URL without line breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/mail_server.h"
#include "common/mime_message.h"

namespace {

std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> fields(count);
    std::size_t field = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && field + 1 < count) {
            ++field;
            continue;
        }
        fields[field] += static_cast<char>(data[i]);
    }
    return fields;
}

bool HasBareLineBreak(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kFieldCount = 7;
    const std::vector<std::string> f = Fields(data, size, kFieldCount);
    CMIMEMessage message;
    message.SetFrom(f[0].c_str());
    message.SetSubject(f[1].c_str());
    message.AddMultipleRecipients(f[2].c_str(), TO);
    message.AddRecipient(f[3].c_str(), f[4].c_str(), CC);
    message.AddHeaderLine(f[5].c_str());
    message.SetBody(f[4].c_str());
    message.AddMIMEPart(f[5].c_str(), CMIMEMessage::TEXT_PLAIN, f[1].c_str(), CMIMEMessage::_7BIT,
                        0);
    message.FormatMessage();
    const std::string& header = message.GetHeader();
    if (HasBareLineBreak(header) || header.find("\r\n\r\n") != header.size() - 4) std::abort();
    const std::string text = message.GetFormattedText();
    if (HasBareLineBreak(text)) std::abort();
    // The body's lines fit SMTP's limit whatever the text (the header's
    // free-form From and Reply-to are the caller's).
    for (std::size_t start = header.size(), end;
         (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (end - start > 998) std::abort();
    const MailServerUrl url = ParseMailServer(f[6], "smtp", "smtps", 25);
    if (url.ok && url.url.find_first_of("\r\n @/?#", url.url.find("://") + 3) != std::string::npos)
        std::abort();
    return 0;
}
