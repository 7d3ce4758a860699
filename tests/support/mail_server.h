#pragma once
// Private mail servers on loopback for one test (see tests/harness/mail_server):
// an SMTP server that keeps what it receives, or dovecot with one mailbox.
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

class MailServer {
  public:
    // `kind` "smtp" with `mode` ("plain", "starttls", "tls", "auth",
    // "greet421", "silent"), or "pop3" (mode unused).
    MailServer(const std::string& kind, const std::string& mode);
    ~MailServer();
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    bool Started() const { return m_port != 0; }
    unsigned Port() const { return m_port; }
    // POP3 only: the implicit-TLS port.
    unsigned TlsPort() const;
    // The server's certificate, to trust as CA.
    std::string CertificateFile() const { return m_state.File("cert.pem"); }
    std::string Log() const;

    // SMTP: the messages received so far, in order, and their envelopes
    // ("from <addr>" then "to <addr>" lines).
    std::vector<std::string> Messages() const;
    std::vector<std::string> Envelopes() const;
    // POP3: puts a message into the mailbox; the mailbox's current files.
    void Deliver(const std::string& name, const std::string& text) const;
    std::size_t MailboxSize() const;

  private:
    std::vector<std::string> Received(const char* extension) const;

    TempDir m_state;
    unsigned m_port = 0;
};

}  // namespace testsupport
