#pragma once
// CSocketIO: a buffered TCP client connection that reads lines and bytes
// with time-outs, for the mail clients and other line protocols.
#include <cstdint>
#include <string>

class CSocketIO {
  public:
    CSocketIO() = default;
    virtual ~CSocketIO();
    CSocketIO(const CSocketIO&) = delete;
    CSocketIO& operator=(const CSocketIO&) = delete;

    // Connects to the host (name or dotted address); the option value is kept
    // for derived classes. False on failure (see GetLastError).
    bool Open(const std::string& host, std::uint16_t port, int option = 0);
    void Close();
    bool Online() const { return m_socket >= 0; }

    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    bool WriteOut(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // One byte, waiting without limit; false when the connection ends.
    bool Read(char& byte);
    // Up to `size` bytes that are waiting, at least one; the count, 0 at the end.
    std::size_t Read(char* block, std::size_t size);
    // One line, its CR LF or LF removed; at most `maxLength` bytes are kept
    // (the rest of a longer line is dropped). Waits up to `seconds` for each
    // piece (-1: no limit), in steps of a second so that CheckAbort() is
    // heard. False on a time-out, an abort or the end of the connection.
    bool ReadString(std::string& line, std::size_t maxLength, int seconds);
    // True when data is waiting or arrives within the time.
    bool WaitForReceivedData(int milliseconds);

    std::string GetPeerName() const;
    std::string GetSockName() const;
    int GetLastError() const { return m_nLastError; }
    int GetOption() const { return m_nOption; }

  protected:
    virtual bool CheckAbort() { return false; }

  private:
    bool Fill(int timeoutMs);

    static constexpr std::size_t kBufferSize = 1024;
    int m_socket = -1;
    char m_buffer[kBufferSize] = {};
    std::size_t m_nFill = 0;
    std::size_t m_nPosition = 0;
    int m_nOption = 0;
    int m_nLastError = 0;
};
