#pragma once
// CSchedulerComm: the client side of the control protocol. Reads replies in
// the style of SMTP: lines with "-" after the code continue a reply, the
// first whose fourth character is a blank ends it.
#include <string>
#include <vector>

#include "common/socket_io.h"

class CSchedulerComm : public CSocketIO {
  public:
    static constexpr int kFailedReply = 500;
    static constexpr int kReplySeconds = 60;
    static constexpr std::size_t kMaxReplyLine = 8192;
    // A reply longer than this (a task list of about a million tasks) is
    // taken as a failure rather than read on without end.
    static constexpr std::size_t kMaxReplyLines = 1u << 20;
    // Nor is more than this read for one reply, however its lines are cut.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{128} << 20;

    // Reads one reply, all of it within `seconds`: its code, or kFailedReply
    // when the connection fails, times out or gives an empty line. The lines read, with their
    // codes, are in Lines() afterwards.
    int GetResult(int seconds = kReplySeconds);
    // Sends a line (CR LF is added) and reads the reply.
    int Command(const std::string& line, int seconds = kReplySeconds);
    // Sends QUIT, reads the reply and closes the connection.
    void LogOff();

    const std::vector<std::string>& Lines() const { return m_lines; }

  private:
    std::vector<std::string> m_lines;
};

// The code of one reply line: its first three characters when they are
// digits, else kFailedReply; `last` is set when the fourth character is a
// blank (or the line ends after the code).
int ReplyLineCode(const std::string& line, bool& last);
