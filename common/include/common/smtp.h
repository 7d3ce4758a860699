#pragma once
// CSMTP: delivers a CMailMessage to an SMTP server through libcurl (EHLO,
// STARTTLS when the server offers it, AUTH with the login of the settings,
// MAIL, one RCPT per recipient, DATA with dot-stuffing, QUIT).
//
// Connect checks the server text and prepares the session; the dialogue
// itself runs in SendMessage, so one message costs one connection. A
// failure of the connect phase (no connection, a greeting other than 220,
// TLS or login refused) is reported by SendMessage with ConnectFailed() set.
// A refused recipient does not stop the message while another is accepted.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/mail_message.h"

class CurlList;

class CSMTP {
  public:
    static constexpr unsigned kDefaultPort = 25;

    explicit CSMTP(const char* server = "", unsigned port = kDefaultPort);
    virtual ~CSMTP();
    CSMTP(const CSMTP&) = delete;
    CSMTP& operator=(const CSMTP&) = delete;

    void SetServerProperties(const char* server, unsigned port = kDefaultPort);
    const std::string& GetServerHostName() const { return m_sMailerName; }
    unsigned GetPort() const { return m_nPort; }
    const std::string& GetLastError() const { return m_sError; }

    int Connect();
    int SendMessage(CMailMessage* message);
    int Disconnect();
    // Ends a running SendMessage from another thread.
    void Cancel() { m_cancel = true; }

    // Why the last failure happened.
    bool ConnectFailed() const { return m_connectFailed; }
    // True when mail cannot be sent at all here (no libcurl).
    bool TransportMissing() const { return m_transportMissing; }
    // Recipients the server refused in the last SendMessage, with its reply.
    const std::vector<std::string>& GetRefusedRecipients() const { return m_refused; }

  protected:
    virtual int FormatMailMessage(CMailMessage* message);
    virtual int transmit_message(CMailMessage* message);

  private:
    struct Session;
    bool SetRecipients(const CMailMessage& message, CurlList& list);
    int Fail(const std::string& text, bool connectPhase);

    std::string m_sMailerName;
    unsigned m_nPort;
    std::string m_sError;
    bool m_bConnected = false;
    bool m_connectFailed = false;
    bool m_transportMissing = false;
    std::atomic<bool> m_cancel{false};
    std::vector<std::string> m_refused;
    std::unique_ptr<Session> m_session;
};
