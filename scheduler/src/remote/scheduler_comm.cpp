#include "scheduler/remote/scheduler_comm.h"

#include <cctype>

namespace {

constexpr std::size_t kCodeLength = 3;

}  // namespace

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
    std::string line;
    while (m_lines.size() < kMaxReplyLines) {
        if (!ReadString(line, kMaxReplyLine, seconds) || line.empty()) return kFailedReply;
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
    if (Online() && Write("QUIT\r\n")) GetResult();
    Close();
}
