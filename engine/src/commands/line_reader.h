#pragma once
// Reads a regular file line by line with a bound on each line: the reader
// behind OpenFile and ReadLine.
#include <cstddef>
#include <string>

class LineReader {
  public:
    // A longer line comes in pieces of this size, one per Next.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    LineReader() = default;
    ~LineReader() { Close(); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // 0, or an errno: EISDIR for a directory, platform::kErrorNotRegularFile
    // for a device, FIFO or socket (opening never blocks).
    int Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // The next line without its LF (and a CR before it, or one standing last
    // in the file). False at the end of the file, or when a read failed or a
    // stop request came: Error() tells which.
    bool Next(std::string& line);
    int Error() const { return m_error; }

  private:
    bool Fill();

    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_pos = 0;
    int m_error = 0;
};
