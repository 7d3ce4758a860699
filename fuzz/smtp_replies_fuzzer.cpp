// SMTP replies and the client's own command lines, as libcurl's debug stream
// passes them: any bytes give a step and an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "smtp_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SmtpDialogue dialogue;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') continue;
        const char* line = reinterpret_cast<const char*>(data + start);
        const std::size_t length = i - start;
        if (length > 0 && line[0] == '>')
            dialogue.OnCommand(line + 1, length - 1);
        else
            dialogue.OnReply(line, length);
        start = i + 1;
    }
    const std::string text = dialogue.FailureText();
    if (text.empty() || text.find('\n') != std::string::npos) std::abort();
    return 0;
}
