/*
 * A line-based command client for a text protocol in which each reply line starts with a
 * three-digit code. Command writes one line ending in CRLF. GetResult then collects reply lines
 * into m_lines until one marks the end of the reply. It is bounded by a deadline, a line count and
 * a byte total. kFailedReply stands for every kind of failure.
 */
#include "scheduler/remote/scheduler_comm.h"

#include <cctype>
#include <chrono>

namespace {

constexpr std::size_t kCodeLength = 3;

}  // namespace

// "250-text" continues a multi-line reply, while "250 text" or a bare "250" ends it; both give
// 250. A line shorter than three characters, or one that does not start with three digits, gives
// kFailedReply with last set, so reading stops.
int ReplyLineCode(const std::string& line, bool& last) {
    last = true;
    if (line.size() < kCodeLength) return CSchedulerComm::kFailedReply;
    int code = 0;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return CSchedulerComm::kFailedReply;
        code = code * 10 + (line[i] - '0');
    }
    last = line.size() == kCodeLength || line[kCodeLength] == ' ';
    return code;
}

int CSchedulerComm::GetResult(int seconds) {
    m_lines.clear();
    // A server sending a line now and then must not hold the client for
    // longer than the reply's time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string line;
    std::size_t bytes = 0;
    while (m_lines.size() < kMaxReplyLines && bytes < kMaxReplyBytes) {
        const auto left =
            std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return kFailedReply;
        // An empty line, as well as a failed read, ends the reply as a failure.
        if (!ReadString(line, kMaxReplyLine, static_cast<int>(left.count())) || line.empty())
            return kFailedReply;
        bytes += line.size();
        m_lines.push_back(line);
        bool last = true;
        const int code = ReplyLineCode(line, last);
        if (last) return code;
    }
    return kFailedReply;
}

int CSchedulerComm::Command(const std::string& line, int seconds) {
    if (!Write(line + "\r\n")) {
        m_lines.clear();
        return kFailedReply;
    }
    return GetResult(seconds);
}

void CSchedulerComm::LogOff() {
    // QUIT's reply is read only to drain it. Close runs whether or not the connection was online.
    if (Online() && Write("QUIT\r\n")) GetResult();
    Close();
}
