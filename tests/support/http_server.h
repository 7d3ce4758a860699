#pragma once
// Private download servers on loopback for one test (see
// tests/harness/http_server): python3's http.server or pyftpdlib over a
// directory, or our faulty HTTP server that stalls,
// drops, sends short bodies, answers errors and redirects.
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class HttpServer {
  public:
    // Serves the files of `directory`.
    static std::unique_ptr<HttpServer> Files(const std::string& directory);
    // The same over anonymous FTP (pyftpdlib); Url() then names ftp://.
    static std::unique_ptr<HttpServer> Ftp(const std::string& directory);
    // Paths as in tests/harness/http_faulty_server.py.
    static std::unique_ptr<HttpServer> Faulty();
    // The faulty server over HTTPS; Url() then names https://.
    static std::unique_ptr<HttpServer> FaultyTls();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Started() const { return m_port != 0; }
    unsigned Port() const { return m_port; }
    // "http://127.0.0.1:<port>/<path>" (ftp:// for Ftp)
    std::string Url(const std::string& path) const;
    std::string Log() const;
    // FaultyTls: the server's certificate, to trust as CA.
    std::string CertificateFile() const { return m_state.File("state/cert.pem"); }

  private:
    HttpServer(const std::string& startArguments, const char* scheme);

    TempDir m_state;
    // A proxy from the environment would take the tests' requests elsewhere.
    ScopedEnv m_noProxy{"no_proxy", "*"};
    unsigned m_port = 0;
    std::string m_scheme;
};

// What the faulty server sends for /ok/N (and the first N bytes of the
// others): bytes 0..255 repeated.
std::string TestPattern(std::size_t size);

}  // namespace testsupport
