#pragma once
// CPOP3Client: counts, reads and deletes messages in a POP3 mailbox through
// libcurl (STLS when the server offers it, pop3s:// for implicit TLS).
// Every exchange waits at most the time-out given to OpenConnection and
// ends on a stop request. Deletions take effect when the connection closes.
#include <memory>
#include <string>

class CPOP3Client {
  public:
    static constexpr unsigned kDefaultPort = 110;
    static constexpr int kDefaultTimeoutSeconds = 30;
    // The largest message GetMessageByNumber keeps.
    static constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;

    CPOP3Client();
    ~CPOP3Client();
    CPOP3Client(const CPOP3Client&) = delete;
    CPOP3Client& operator=(const CPOP3Client&) = delete;

    // With `logging` on, the dialogue's steps are written to the error log
    // (never the password).
    int Init(int logging);
    // Connects and logs in; `timeoutSeconds` bounds the connection and each
    // reply (0 or less: kDefaultTimeoutSeconds). "host", "host:port",
    // "pop3://host" or "pop3s://host[:port]".
    int OpenConnection(const char* server, const char* user, const char* password,
                       int timeoutSeconds = kDefaultTimeoutSeconds);
    // The number of messages (STAT); 0 on failure.
    unsigned long TotalMessages();
    // The same, telling a failure from an empty mailbox.
    int TotalMessages(unsigned long& count);
    int GetMessageByNumber(unsigned long number, std::string& message);
    int DeleteMessage(unsigned long number);
    int CloseConnection();
    bool IsLoggedIn() const { return m_bLoggedIn; }
    const std::string& GetLastError() const { return m_lastError; }

  private:
    struct Session;
    // One exchange: `command` (empty: RETR) on message `number` (0: none).
    int Exchange(const char* command, unsigned long number, std::string* body);
    void Log(const std::string& text) const;

    std::unique_ptr<Session> m_session;
    std::string m_server;
    bool m_bLoggedIn = false;
    bool m_bLogging = false;
    std::string m_lastError;
    std::string m_lastReply;
};
