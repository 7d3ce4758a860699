#pragma once
// A private FTP server on loopback for one test (see tests/harness/ftp_server):
// pyftpdlib (MLSD; user "ftpuser", password "secret") or vsftpd (LIST only;
// anonymous login). The files it serves are real files in Home().
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class FtpServer {
  public:
    // `kind` "pyftpdlib" with `mode` ("normal", "size-over", "size-under",
    // "no-mlsd", "silent"),
    // or "vsftpd" (mode unused).
    explicit FtpServer(const std::string& kind, const std::string& mode = "normal");
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool Started() const { return m_port != 0; }
    int Port() const { return m_port; }
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }
    // The directory a login starts in, as the server names it.
    std::string LoginDirectory() const;
    // Where that directory's files are on this machine.
    std::string Home() const { return m_state.File("home"); }
    std::string Log() const;
    // How often the server marked an event: "connected" ("silent" mode),
    // "mlsd-refused" ("no-mlsd" mode).
    int Marks(const std::string& event) const;
    bool SawConnection() const { return Marks("connected") > 0; }

  private:
    TempDir m_state;
    std::string m_kind;
    std::string m_user;
    std::string m_password;
    int m_port = 0;
};

}  // namespace testsupport
