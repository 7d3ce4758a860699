#include "common/mail_body.h"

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

std::size_t RawBytesPerLine(int charsPerLine) {
    int chars = charsPerLine;
    if (chars < static_cast<int>(kEncodedGroup) || chars > kMaxCharsPerLine)
        chars = kMaxCharsPerLine;
    return static_cast<std::size_t>(chars) / kEncodedGroup * kRawGroup;
}

}  // namespace

std::string EncodeBase64(const unsigned char* bytes, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / kRawGroup * kEncodedGroup);
    for (std::size_t i = 0; i < size; i += kRawGroup) {
        const std::size_t left = size - i;
        unsigned value = static_cast<unsigned>(bytes[i]) << 16;
        if (left > 1) value |= static_cast<unsigned>(bytes[i + 1]) << 8;
        if (left > 2) value |= bytes[i + 2];
        out += kAlphabet[(value >> 18) & 0x3F];
        out += kAlphabet[(value >> 12) & 0x3F];
        out += left > 1 ? kAlphabet[(value >> 6) & 0x3F] : '=';
        out += left > 2 ? kAlphabet[value & 0x3F] : '=';
    }
    return out;
}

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

std::size_t MailBodyReader::Read(char* buffer, std::size_t size) {
    std::size_t copied = 0;
    while (copied < size && !Failed()) {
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
    while (m_pending.empty()) {
        if (platform::StopRequested()) {
            m_problem = "stopped";
            return false;
        }
        if (m_file) {
            if (!EncodeNextLine()) return false;
            continue;
        }
        if (m_next == m_pieces.size()) return false;
        if (!OpenNextPiece()) return false;
    }
    return true;
}

bool MailBodyReader::OpenNextPiece() {
    const MailBodyPiece& piece = m_pieces[m_next++];
    if (piece.kind == MailBodyPiece::Kind::kText) {
        m_pending = piece.content;
        return true;
    }
    m_file = std::fopen(piece.content.c_str(), "rb");
    if (!m_file) {
        m_problem = "Unable to read the attachment \"" + piece.content + "\": " +
                    std::strerror(errno);
        return false;
    }
    return true;
}

bool MailBodyReader::EncodeNextLine() {
    std::string raw(m_bytesPerLine, '\0');
    const std::size_t got = std::fread(raw.data(), 1, raw.size(), m_file);
    if (got < raw.size() && std::ferror(m_file)) {
        m_problem = "Unable to read an attachment: " + std::string(std::strerror(errno));
        return false;
    }
    if (got > 0)
        m_pending = EncodeBase64(reinterpret_cast<const unsigned char*>(raw.data()), got) + "\r\n";
    if (got < raw.size()) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return true;
}
