// Sends N messages with one attachment to an SMTP server, each through the
// send-mail action as SendEmail runs it (one session a message), and prints
// the rate. With --write-message it writes the same message, formatted, to
// a file instead (what bench/mail_bench.sh hands to curl).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/mime_message.h"
#include "scheduler/actions/send_mail.h"

namespace {

constexpr const char* kFrom = "bench@example.org";
constexpr const char* kTo = "sink@example.org";

int WriteMessage(const std::string& attachment, const std::string& output) {
    CMIMEMessage message;
    message.SetFrom(kFrom);
    message.AddRecipient(kTo);
    message.SetSubject("Bench");
    message.SetBody("Attached.");
    if (!message.AddMIMEPart(attachment.c_str())) {
        std::fprintf(stderr, "%s\n", message.LastPartProblem().c_str());
        return 1;
    }
    message.FormatMessage();
    std::ofstream(output, std::ios::binary) << message.GetFormattedText();
    return 0;
}

int SendMessages(const std::string& server, const std::string& attachment, int count) {
    CSendMail action;
    action.SetServer(server);
    action.SetFrom(kFrom);
    action.SetTo(kTo);
    action.SetSubject("Bench");
    action.SetBody("Attached.");
    action.AddAttachment(attachment);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        action.Run();
        if (action.GetLastResult() != CSendMail::kSuccess) {
            std::fprintf(stderr, "message %d: %s\n", i + 1, action.GetLastResultAsString().c_str());
            return 1;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The processor time tells the client's share from the server's.
    std::printf("%d messages in %.2f s: %.1f messages/s (%.2f s processor time here)\n", count,
                seconds, count / seconds, cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-message")
        return WriteMessage(argv[2], argv[3]);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: bench_mail_send SERVER ATTACHMENT COUNT\n"
                     "       bench_mail_send --write-message ATTACHMENT OUTPUT\n");
        return 2;
    }
    return SendMessages(argv[1], argv[2], std::atoi(argv[3]));
}
