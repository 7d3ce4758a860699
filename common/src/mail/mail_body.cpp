/*
 * Produces a mail body in chunks. MailBodyReader walks its pieces in order, copying text pieces as
 * they are and base64-encoding file pieces a block of lines at a time into m_pending, which Read
 * drains into the caller's buffer. Refill checks for a stop request before each step, and any
 * problem is kept in m_problem, after which Read returns 0. The file also provides standalone
 * base64 helpers and a check of an attachment path.
 */
#include "common/mail_body.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/stop_request.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kEncodedGroup = 4;
constexpr std::size_t kRawGroup = 3;
// RFC 2045 allows at most 76 encoded characters a line.
constexpr int kMaxCharsPerLine = 76;

// Values outside 4..76 fall back to 76, and the result is rounded down to whole groups: 76 gives
// 19 groups of 57 bytes, and 10 gives 2 groups of 6 bytes.
std::size_t RawBytesPerLine(int charsPerLine) {
    int chars = charsPerLine;
    if (chars < static_cast<int>(kEncodedGroup) || chars > kMaxCharsPerLine)
        chars = kMaxCharsPerLine;
    return static_cast<std::size_t>(chars) / kEncodedGroup * kRawGroup;
}

}  // namespace

namespace {

// Writes the base64 form of 1 to 3 bytes at `out`; 4 characters.
char* EncodeGroup(const unsigned char* bytes, std::size_t left, char* out) {
    // Packs up to three bytes into a 24-bit value, with missing bytes as zero.
    unsigned value = static_cast<unsigned>(bytes[0]) << 16;
    if (left > 1) value |= static_cast<unsigned>(bytes[1]) << 8;
    if (left > 2) value |= bytes[2];
    out[0] = kAlphabet[(value >> 18) & 0x3F];
    out[1] = kAlphabet[(value >> 12) & 0x3F];
    // Missing input bytes become '=' padding.
    out[2] = left > 1 ? kAlphabet[(value >> 6) & 0x3F] : '=';
    out[3] = left > 2 ? kAlphabet[value & 0x3F] : '=';
    return out + kEncodedGroup;
}

std::size_t EncodedSize(std::size_t bytes) {
    // Rounds up to whole groups: 4 bytes make 2 groups, which is 8 characters, and 0 bytes make 0.
    return (bytes + kRawGroup - 1) / kRawGroup * kEncodedGroup;
}

// Opens without blocking (a FIFO put in the file's place since it was
// checked must not hang the send) and only a regular file.
std::FILE* OpenRegularFile(const std::string& path, std::string& problem) {
    // The type check uses fstat on the opened descriptor, so it applies to the file actually read;
    // on any failure the descriptor is closed and problem holds the reason.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        problem = std::strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace

std::string EncodeBase64(const unsigned char* bytes, std::size_t size) {
    // Sized exactly, since every group writes four characters.
    std::string out(EncodedSize(size), '\0');
    char* next = out.data();
    for (std::size_t i = 0; i < size; i += kRawGroup)
        next = EncodeGroup(bytes + i, std::min(kRawGroup, size - i), next);
    return out;
}

void AppendBase64Lines(const unsigned char* bytes, std::size_t size, std::size_t bytesPerLine,
                       std::string& out) {
    // Each line gets its own CRLF; bytesPerLine must be nonzero, and RawBytesPerLine always gives
    // at least 3.
    const std::size_t lines = (size + bytesPerLine - 1) / bytesPerLine;
    const std::size_t start = out.size();
    out.resize(start + EncodedSize(size) + lines * 2);
    char* next = out.data() + start;
    for (std::size_t line = 0; line < size; line += bytesPerLine) {
        const std::size_t end = std::min(size, line + bytesPerLine);
        for (std::size_t i = line; i < end; i += kRawGroup)
            next = EncodeGroup(bytes + i, std::min(kRawGroup, end - i), next);
        *next++ = '\r';
        *next++ = '\n';
    }
    // Trims the string to what was written.
    out.resize(static_cast<std::size_t>(next - out.data()));
}

// Returns an empty string when the file is usable, and otherwise the reason; the file is checked
// again when it is opened for reading.
std::string CheckAttachmentFile(const std::string& path) {
    struct stat info {};
    if (path.empty()) return "no file name";
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

MailBodyReader::MailBodyReader(const std::vector<MailBodyPiece>& pieces, int charsPerLine)
    : m_pieces(pieces), m_bytesPerLine(RawBytesPerLine(charsPerLine)) {}

MailBodyReader::~MailBodyReader() {
    if (m_file) std::fclose(m_file);
}

// Returns 0 both at the end and on a problem, discarding any part-filled buffer; Failed tells the
// two apart.
std::size_t MailBodyReader::Read(char* buffer, std::size_t size) {
    std::size_t copied = 0;
    while (copied < size && !Failed()) {
        // Refills only once the pending text is used up.
        if (m_pendingOffset == m_pending.size() && !Refill()) break;
        const std::size_t chunk = std::min(size - copied, m_pending.size() - m_pendingOffset);
        std::memcpy(buffer + copied, m_pending.data() + m_pendingOffset, chunk);
        copied += chunk;
        m_pendingOffset += chunk;
    }
    return Failed() ? 0 : copied;
}

bool MailBodyReader::Refill() {
    m_pending.clear();
    m_pendingOffset = 0;
    // Loops because a step can add nothing: an empty text piece, or a file whose length is an
    // exact multiple of the block, whose last read returns 0 bytes.
    while (m_pending.empty()) {
        if (platform::StopRequested()) {
            m_problem = "stopped";
            return false;
        }
        if (m_file) {
            if (!EncodeNextBlock()) return false;
            continue;
        }
        // All pieces done: false with no problem set means the end.
        if (m_next == m_pieces.size()) return false;
        if (!OpenNextPiece()) return false;
    }
    return true;
}

bool MailBodyReader::OpenNextPiece() {
    // m_next advances even when the piece fails to open.
    const MailBodyPiece& piece = m_pieces[m_next++];
    if (piece.kind == MailBodyPiece::Kind::kText) {
        m_pending = piece.content;
        return true;
    }
    m_file = OpenRegularFile(piece.content, m_problem);
    if (!m_file)
        m_problem = "Unable to read the attachment \"" + piece.content + "\": " + m_problem;
    return m_file != nullptr;
}

bool MailBodyReader::EncodeNextBlock() {
    // Many lines at a time: one read and one pass for a block of the file.
    constexpr std::size_t kLinesPerBlock = 1024;
    // With the default 57 bytes a line this is 58368 bytes a read.
    std::string raw(m_bytesPerLine * kLinesPerBlock, '\0');
    const std::size_t got = std::fread(raw.data(), 1, raw.size(), m_file);
    if (got < raw.size() && std::ferror(m_file)) {
        m_problem = "Unable to read an attachment: " + std::string(std::strerror(errno));
        return false;
    }
    if (got > 0)
        AppendBase64Lines(reinterpret_cast<const unsigned char*>(raw.data()), got, m_bytesPerLine,
                          m_pending);
    // A short read without an error is the end of the file: closing it lets the next Refill move
    // to the next piece.
    if (got < raw.size()) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return true;
}
