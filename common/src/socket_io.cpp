/*
 * Wraps one client TCP connection with a receive buffer. Open connects and writes go straight out.
 * Every read takes bytes from the buffer, and Fill refills it with a single receive only once it
 * is empty. A failed send or receive records the error and closes the connection, which also drops
 * anything still buffered, so later calls fail at once.
 */
#include "common/socket_io.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "common/format_text.h"
#include "platform/sockets.h"

CSocketIO::~CSocketIO() {
    Close();
}

bool CSocketIO::Open(const std::string& host, std::uint16_t port, int option) {
    // Closing first means a reopened object never keeps the old socket or its unread bytes.
    Close();
    m_nOption = option;
    m_socket = platform::ConnectTcp(host, port, m_nLastError);
    return m_socket >= 0;
}

void CSocketIO::Close() {
    platform::CloseSocket(m_socket);
    // Dropping the unread bytes makes Fill's buffered-data check fail, so a closed object's reads
    // return false rather than serving stale data.
    m_nFill = m_nPosition = 0;
}

bool CSocketIO::Write(const void* data, std::size_t size) {
    if (!Online()) return false;
    if (platform::SendAll(m_socket, data, size)) return true;
    m_nLastError = errno;
    Close();
    return false;
}

bool CSocketIO::WriteOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    return Write(text);
}

// Refills the buffer when it is empty and data comes within the time. A
// failed or closed receive closes the connection.
bool CSocketIO::Fill(int timeoutMs) {
    if (m_nPosition < m_nFill) return true;
    if (!Online()) return false;
    if (!WaitForReceivedData(timeoutMs)) return false;
    const ssize_t received = ::recv(m_socket, m_buffer, kBufferSize, 0);
    if (received <= 0) {
        // A receive of 0 bytes means the peer closed; it is recorded as error 0, while a failed
        // receive keeps errno.
        m_nLastError = received < 0 ? errno : 0;
        Close();
        return false;
    }
    m_nFill = static_cast<std::size_t>(received);
    m_nPosition = 0;
    return true;
}

bool CSocketIO::Read(char& byte) {
    if (!Fill(-1)) return false;
    byte = m_buffer[m_nPosition++];
    return true;
}

std::size_t CSocketIO::Read(char* block, std::size_t size) {
    if (size == 0 || !Fill(-1)) return 0;
    // At most what one receive left in the buffer: with 10 bytes buffered and size 4096, 10 is
    // returned and the caller asks again for more.
    const std::size_t count = std::min(size, m_nFill - m_nPosition);
    std::memcpy(block, m_buffer + m_nPosition, count);
    m_nPosition += count;
    return count;
}

bool CSocketIO::ReadString(std::string& line, std::size_t maxLength, int seconds) {
    line.clear();
    while (Online() || m_nPosition < m_nFill) {
        bool ready = m_nPosition < m_nFill;
        // Waits in one-second slices so CheckAbort is asked every second; a negative `seconds`
        // never gives up, otherwise at most `seconds` slices are tried.
        for (int waited = 0; !ready && (seconds < 0 || waited < seconds); ++waited) {
            if (CheckAbort()) return false;
            ready = Fill(1000);
            // Fill closes the connection when a receive fails or the peer ends, and a line cut off
            // that way is not returned.
            if (!Online()) return false;
        }
        if (!ready) return false;  // timed out
        const char byte = m_buffer[m_nPosition++];
        if (byte == '\n') {
            // Only LF ends a line; one CR before it is removed, so "OK\r\n" gives "OK".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        // Bytes beyond maxLength are still consumed up to the LF, so the next call starts on a
        // fresh line.
        if (line.size() < maxLength) line += byte;
    }
    return false;
}

bool CSocketIO::WaitForReceivedData(int milliseconds) {
    if (m_nPosition < m_nFill) return true;
    if (!Online()) return false;
    return platform::WaitReadable(m_socket, milliseconds, nullptr) == platform::WaitResult::Ready;
}

std::string CSocketIO::GetPeerName() const {
    return platform::PeerName(m_socket);
}
std::string CSocketIO::GetSockName() const {
    return platform::SockName(m_socket);
}
