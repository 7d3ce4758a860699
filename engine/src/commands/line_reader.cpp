/*
 * Reads a regular file in chunks of kReadChunk bytes and hands it out one line at a time. Open
 * accepts only a regular file. Close resets the descriptor, buffer, position and error together.
 * Next consumes m_buffer from m_pos and calls Fill whenever the buffer is spent, so nothing comes
 * out until Open has succeeded. Fill checks for a stop request before each read, and both Fill and
 * Next leave any failure in m_error for Error().
 */
#include "commands/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/stop_request.h"

namespace {

constexpr std::size_t kReadChunk = 65536;

void DropCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

int LineReader::Open(const std::string& path) {
    // Closing first means a reopen drops the old descriptor and any bytes still buffered from the
    // previous file.
    Close();
    // O_NONBLOCK: a FIFO without a writer must not hold the macro up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    // A directory is tested before the regular-file check so that it reports EISDIR rather than
    // the general not-regular error.
    if (error == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    if (error == 0 && !S_ISREG(st.st_mode)) error = platform::kErrorNotRegularFile;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void LineReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_pos = 0;
    m_error = 0;
}

bool LineReader::Fill() {
    if (m_fd < 0) return false;
    if (platform::StopRequested()) {
        m_error = platform::kErrorReadStopped;
        return false;
    }
    m_buffer.resize(kReadChunk);
    m_pos = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        // A read interrupted by a signal is retried, not taken as the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) m_error = errno;
        // At end of file or on error the buffer becomes empty, so m_pos (0) equals its size and
        // the next Next calls Fill again.
        m_buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return n > 0;
    }
}

bool LineReader::Next(std::string& line) {
    line.clear();
    // A failure from an earlier call stays visible in Error() only until the next call.
    m_error = 0;
    bool gotAny = false;
    while (line.size() < kMaxLineBytes) {
        if (m_pos == m_buffer.size() && !Fill()) break;
        gotAny = true;
        const char* start = m_buffer.data() + m_pos;
        // The search is capped at the room left under kMaxLineBytes. A longer line then ends the
        // loop with a full piece and no LF, and the rest arrives in later calls.
        const std::size_t take = std::min(m_buffer.size() - m_pos, kMaxLineBytes - line.size());
        if (const void* feed = std::memchr(start, '\n', take)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
            line.append(start, length);
            // The +1 consumes the LF itself, so it never starts the next line.
            m_pos += length + 1;
            DropCarriageReturn(line);
            return true;
        }
        line.append(start, take);
        m_pos += take;
    }
    // After a read failure or stop request, any partial line gathered is discarded rather than
    // returned.
    if (m_error != 0) {
        line.clear();
        return false;
    }
    // A piece cut at kMaxLineBytes keeps a trailing CR, because that CR is not the end of the
    // line.
    if (gotAny && line.size() < kMaxLineBytes) DropCarriageReturn(line);
    return gotAny;
}
