#pragma once
// A message body as a list of pieces read in order: text kept in memory, or
// a file whose bytes are base64-encoded while they are read, so that an
// attachment of any size is streamed to the server and never loaded whole.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct MailBodyPiece {
    enum class Kind { kText, kBase64File };
    Kind kind = Kind::kText;
    // The text itself, or the path of the file.
    std::string content;
};

class MailBodyReader {
  public:
    MailBodyReader(const std::vector<MailBodyPiece>& pieces, int charsPerLine);
    ~MailBodyReader();
    MailBodyReader(const MailBodyReader&) = delete;
    MailBodyReader& operator=(const MailBodyReader&) = delete;

    // Copies up to `size` bytes of the body into `buffer`; 0 at the end or
    // on a failure (Failed() then says so and Problem() why).
    std::size_t Read(char* buffer, std::size_t size);
    bool Failed() const { return !m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }

  private:
    bool Refill();
    bool OpenNextPiece();
    bool EncodeNextBlock();

    const std::vector<MailBodyPiece>& m_pieces;
    std::size_t m_bytesPerLine;
    std::size_t m_next = 0;
    std::FILE* m_file = nullptr;
    std::string m_pending;
    std::size_t m_pendingOffset = 0;
    std::string m_problem;
};

// The base64 form of `bytes` (RFC 4648, with padding, no line breaks).
std::string EncodeBase64(const unsigned char* bytes, std::size_t size);
// Appends `bytes` in base64, `bytesPerLine` input bytes (a multiple of 3) a
// line, each line ended by CR LF.
void AppendBase64Lines(const unsigned char* bytes, std::size_t size, std::size_t bytesPerLine,
                       std::string& out);
// Checks that `path` names a regular file this process can read; empty when
// it does, else the reason in plain words.
std::string CheckAttachmentFile(const std::string& path);
