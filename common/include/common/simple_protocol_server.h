#pragma once
// CSimpleProtocolServer: serves one connection of a line-oriented text
// protocol (replies in the style of SMTP) on a thread of its own. Each line
// is split at its first blank into a command word and an argument; the word
// is looked up, without regard to case, in a dispatch table of handlers.
//
// Lines end at CR or at a LF that does not follow one, are cut at 1023 characters (or, after
// SetMaxLineBytes, longer ones end the connection), and Telnet option
// requests are refused and dropped. A connection that has not completed a
// line for m_nIdleTimeoutSeconds (900) is closed, however slowly bytes
// trickle in. A reply that cannot be sent ends the connection.
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "common/simple_thread.h"

class CSimpleProtocolServer;

// The reading of the protocol apart from the socket: the bytes a client
// sends go in one at a time, and come out as lines and Telnet refusals.
class ProtocolLineReader {
  public:
    enum class Step { more, line, refuse, tooLong };

    // Lines longer than `maxBytes`: cut there when `reject` is false, else
    // Feed says `tooLong` at the first byte too many (and the reader is
    // done with that line: it starts afresh).
    void SetLimit(std::size_t maxBytes, bool reject);
    // Takes one byte: `line` when a line ended (Line() has it until the next
    // byte), `refuse` when a Telnet option request is to be refused
    // (Refusal() has the answer), else `more`.
    Step Feed(unsigned char byte);
    const std::string& Line() const { return m_line; }
    const std::array<unsigned char, 3>& Refusal() const { return m_refusal; }

  private:
    enum class State { text, telnetVerb, telnetOption };

    State m_state = State::text;
    bool m_lineEnded = false;
    bool m_afterCr = false;
    bool m_rejectLonger = false;
    std::size_t m_maxBytes = 1023;
    unsigned char m_verb = 0;
    std::string m_line;
    std::array<unsigned char, 3> m_refusal{};
};

// A line split at its first blank into the command word and its argument.
void SplitProtocolCommand(const std::string& line, std::string& word, std::string& argument);

// Returns non-zero on success; a 0 makes the server send the command error.
using ProtocolHandler = int (*)(CSimpleProtocolServer& server, const std::string& argument);

struct ProtocolCommand {
    const char* word;
    ProtocolHandler handler;
};

class CSimpleProtocolServer : public CSimpleThread {
  public:
    static constexpr std::size_t kMaxLineLength = 1023;

    // Takes ownership of the connected socket.
    CSimpleProtocolServer(int socket, std::vector<ProtocolCommand> dispatchTable);
    ~CSimpleProtocolServer() override;

    void SetDispatchTable(std::vector<ProtocolCommand> dispatchTable);
    // Lines longer than `maxBytes` get SendLineTooLong() and end the
    // connection instead of being cut.
    void SetMaxLineBytes(std::size_t maxBytes);
    // Formats and sends; true when every byte went out.
    bool Send(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void InitiateShutdown() override;
    std::chrono::steady_clock::time_point LastCommandTime() const { return m_lastCommand; }

  protected:
    void Go() override;
    void ForceStop() override;

    virtual void SendWelcome() {}
    virtual bool CheckAbort() { return false; }
    // True when the line was handled here and needs no dispatch.
    virtual bool PreprocessLine(const std::string& /*line*/) { return false; }
    virtual void SendCommandError(const std::string& line);
    virtual void SendLineTooLong();
    virtual void Cleanup() {}
    virtual bool QueryAllowTimeoutDisconnect() { return true; }

    int m_nIdleTimeoutSeconds = 900;

  private:
    enum class ByteResult { Got, TimedOut, Ended };
    enum class LineResult { Got, TooLong, Ended };

    LineResult ReadLine(std::string& line);
    ByteResult ReadByte(unsigned char& byte);
    void Dispatch(const std::string& line);

    int m_socket;
    std::array<char, 4096> m_input{};
    std::size_t m_nInputFill = 0;
    std::size_t m_nInputPosition = 0;
    ProtocolLineReader m_reader;
    std::vector<ProtocolCommand> m_dispatchTable;
    std::chrono::steady_clock::time_point m_lastCommand;
};
