#include "common/simple_protocol_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>

#include "common/format_text.h"
#include "common/text_case.h"
#include "platform/sockets.h"

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kWill = 251;
constexpr unsigned char kWont = 252;
constexpr unsigned char kDo = 253;
constexpr unsigned char kDont = 254;
constexpr unsigned char kIgnored = 242;
// How long what the client still sends is read after the last reply.
constexpr int kDrainLimitMs = 1000;

}  // namespace

void ProtocolLineReader::SetLimit(std::size_t maxBytes, bool reject) {
    m_maxBytes = maxBytes;
    m_rejectLonger = reject;
}

ProtocolLineReader::Step ProtocolLineReader::Feed(unsigned char byte) {
    if (m_lineEnded) {
        m_line.clear();
        m_lineEnded = false;
    }
    switch (m_state) {
        case State::telnetVerb:
            // A Telnet client asks to negotiate options: each is refused,
            // and the request (verb and option) never lands in a command.
            m_verb = byte;
            m_state = (byte == kWill || byte == kWont || byte == kDo || byte == kDont)
                          ? State::telnetOption
                          : State::text;
            return Step::more;
        case State::telnetOption:
            m_state = State::text;
            m_refusal = {kIac, (m_verb == kWill || m_verb == kWont) ? kDont : kWont, byte};
            return Step::refuse;
        case State::text:
            break;
    }
    // CR ends a line, and so does a LF that does not follow a CR: clients
    // such as nc and telnet on a pipe end their lines with LF alone.
    const bool afterCr = m_afterCr;
    m_afterCr = byte == '\r';
    if (byte == '\r' || (byte == '\n' && !afterCr)) {
        m_lineEnded = true;
        return Step::line;
    }
    if (byte == kIac) {
        m_state = State::telnetVerb;
    } else if (byte != '\n' && byte != kIgnored) {
        if (m_line.size() < m_maxBytes) {
            m_line += static_cast<char>(byte);
        } else if (m_rejectLonger) {
            m_lineEnded = true;
            return Step::tooLong;
        }
    }
    return Step::more;
}

void SplitProtocolCommand(const std::string& line, std::string& word, std::string& argument) {
    const size_t blank = line.find(' ');
    word = line.substr(0, blank);
    argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

CSimpleProtocolServer::CSimpleProtocolServer(int socket, std::vector<ProtocolCommand> dispatchTable)
    : m_socket(socket),
      m_dispatchTable(std::move(dispatchTable)),
      m_lastCommand(std::chrono::steady_clock::now()) {}

CSimpleProtocolServer::~CSimpleProtocolServer() {
    Stop();
    platform::CloseSocket(m_socket);
}

void CSimpleProtocolServer::SetMaxLineBytes(std::size_t maxBytes) {
    m_reader.SetLimit(maxBytes, true);
}

void CSimpleProtocolServer::SetDispatchTable(std::vector<ProtocolCommand> dispatchTable) {
    m_dispatchTable = std::move(dispatchTable);
}

bool CSimpleProtocolServer::Send(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    if (m_socket >= 0 && platform::SendAll(m_socket, text.data(), text.size())) return true;
    // A client that takes no replies is done with: the next read ends it.
    if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
    return false;
}

void CSimpleProtocolServer::InitiateShutdown() {
    m_stopEvent.Set();
}

// Unblocks a thread that sits in a send or receive.
void CSimpleProtocolServer::ForceStop() {
    if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void CSimpleProtocolServer::SendCommandError(const std::string& line) {
    Send("500 '%s': command not understood\r\n", line.c_str());
}

void CSimpleProtocolServer::SendLineTooLong() {
    Send("500 Line too long\r\n");
}

void CSimpleProtocolServer::Go() {
    SendWelcome();
    std::string line;
    while (!m_stopEvent.IsSet() && !CheckAbort()) {
        m_lastCommand = std::chrono::steady_clock::now();
        const LineResult read = ReadLine(line);
        if (read == LineResult::TooLong) SendLineTooLong();
        if (read != LineResult::Got) break;
        if (PreprocessLine(line) || line.empty()) continue;
        Dispatch(line);
    }
    Cleanup();
    // The last reply (QUIT's, a refusal's) must not be lost to a reset. Not
    // cut short by the stop event, which QUIT itself sets: the limit bounds
    // it. The descriptor closes with the object.
    platform::FinishSending(m_socket, kDrainLimitMs, nullptr);
    ::shutdown(m_socket, SHUT_RDWR);
}

void CSimpleProtocolServer::Dispatch(const std::string& line) {
    std::string word;
    std::string argument;
    SplitProtocolCommand(line, word, argument);
    for (const auto& command : m_dispatchTable) {
        if (command.word == nullptr) break;  // a table may end with a null word
        if (!EqualsNoCase(word, command.word)) continue;
        if (command.handler(*this, argument) == 0) SendCommandError(line);
        return;
    }
    SendCommandError(line);
}

CSimpleProtocolServer::ByteResult CSimpleProtocolServer::ReadByte(unsigned char& byte) {
    // What one receive brought is used up before the next wait: a wait and
    // a receive for every byte would cost a busy server most of its time.
    if (m_nInputPosition < m_nInputFill) {
        byte = static_cast<unsigned char>(m_input[m_nInputPosition++]);
        return ByteResult::Got;
    }
    auto deadline = m_lastCommand + std::chrono::seconds(m_nIdleTimeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int waitMs = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        const auto waited = platform::WaitReadable(m_socket, waitMs, &m_stopEvent);
        if (waited == platform::WaitResult::Stopped || waited == platform::WaitResult::Failed)
            return ByteResult::Ended;
        if (waited == platform::WaitResult::TimedOut) {
            if (QueryAllowTimeoutDisconnect()) return ByteResult::TimedOut;
            deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(m_nIdleTimeoutSeconds);
            continue;
        }
        const ssize_t received = ::recv(m_socket, m_input.data(), m_input.size(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return ByteResult::Ended;
        m_nInputFill = static_cast<std::size_t>(received);
        m_nInputPosition = 0;
        byte = static_cast<unsigned char>(m_input[m_nInputPosition++]);
        return ByteResult::Got;
    }
}

CSimpleProtocolServer::LineResult CSimpleProtocolServer::ReadLine(std::string& line) {
    for (;;) {
        unsigned char byte = 0;
        if (ReadByte(byte) != ByteResult::Got) return LineResult::Ended;
        switch (m_reader.Feed(byte)) {
            case ProtocolLineReader::Step::line:
                line = m_reader.Line();
                return LineResult::Got;
            case ProtocolLineReader::Step::tooLong:
                return LineResult::TooLong;
            case ProtocolLineReader::Step::refuse:
                platform::SendAll(m_socket, m_reader.Refusal().data(), m_reader.Refusal().size());
                break;
            case ProtocolLineReader::Step::more:
                break;
        }
    }
}
