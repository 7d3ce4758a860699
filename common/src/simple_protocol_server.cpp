#include "common/simple_protocol_server.h"

#include <cerrno>
#include <cstdarg>
#include <sys/socket.h>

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

}  // namespace

CSimpleProtocolServer::CSimpleProtocolServer(int socket, std::vector<ProtocolCommand> dispatchTable)
    : m_socket(socket), m_dispatchTable(std::move(dispatchTable)), m_lastCommand(std::chrono::steady_clock::now()) {}

CSimpleProtocolServer::~CSimpleProtocolServer() {
    Stop();
    platform::CloseSocket(m_socket);
}

void CSimpleProtocolServer::SetDispatchTable(std::vector<ProtocolCommand> dispatchTable) {
    m_dispatchTable = std::move(dispatchTable);
}

bool CSimpleProtocolServer::Send(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    return m_socket >= 0 && platform::SendAll(m_socket, text.data(), text.size());
}

void CSimpleProtocolServer::InitiateShutdown() { m_stopEvent.Set(); }

// Unblocks a thread that sits in a send or receive.
void CSimpleProtocolServer::ForceStop() {
    if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void CSimpleProtocolServer::SendCommandError(const std::string& line) {
    Send("500 '%s': command not understood\r\n", line.c_str());
}

void CSimpleProtocolServer::Go() {
    SendWelcome();
    std::string line;
    while (!m_stopEvent.IsSet() && !CheckAbort()) {
        m_lastCommand = std::chrono::steady_clock::now();
        if (!ReadLine(line)) break;
        if (PreprocessLine(line) || line.empty()) continue;
        Dispatch(line);
    }
    Cleanup();
    ::shutdown(m_socket, SHUT_RDWR);  // the peer sees the end; the descriptor closes with the object
}

void CSimpleProtocolServer::Dispatch(const std::string& line) {
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    for (const auto& command : m_dispatchTable) {
        if (command.word == nullptr) break;  // a table may end with a null word
        if (!EqualsNoCase(word, command.word)) continue;
        if (command.handler(*this, argument) == 0) SendCommandError(line);
        return;
    }
    SendCommandError(line);
}

CSimpleProtocolServer::ByteResult CSimpleProtocolServer::ReadByte(unsigned char& byte) {
    for (;;) {
        const auto waited = platform::WaitReadable(m_socket, m_nIdleTimeoutSeconds * 1000, &m_stopEvent);
        if (waited == platform::WaitResult::Stopped || waited == platform::WaitResult::Failed) return ByteResult::Ended;
        if (waited == platform::WaitResult::TimedOut) {
            if (QueryAllowTimeoutDisconnect()) return ByteResult::TimedOut;
            continue;
        }
        const ssize_t received = ::recv(m_socket, &byte, 1, 0);
        if (received < 0 && errno == EINTR) continue;
        return received == 1 ? ByteResult::Got : ByteResult::Ended;
    }
}

// A Telnet client asks to negotiate options: refuse each, and drop the
// request (verb and option) so that it never lands in a command.
void CSimpleProtocolServer::AnswerTelnetOption() {
    unsigned char verb = 0;
    if (ReadByte(verb) != ByteResult::Got) return;
    if (verb != kWill && verb != kWont && verb != kDo && verb != kDont) return;
    unsigned char option = 0;
    if (ReadByte(option) != ByteResult::Got) return;
    const unsigned char refusal = (verb == kWill || verb == kWont) ? kDont : kWont;
    const unsigned char answer[3] = {kIac, refusal, option};
    platform::SendAll(m_socket, answer, sizeof answer);
}

bool CSimpleProtocolServer::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        unsigned char byte = 0;
        if (ReadByte(byte) != ByteResult::Got) return false;
        if (byte == '\r') return true;
        if (byte == '\n' || byte == kIgnored) continue;
        if (byte == kIac) {
            AnswerTelnetOption();
            continue;
        }
        if (line.size() < kMaxLineLength) line += static_cast<char>(byte);
    }
}
