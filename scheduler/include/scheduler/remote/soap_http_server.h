#pragma once
// The HTTP side of the remote schedule service: answers POSTs of SOAP
// envelopes with Service::Handle and a GET with the service description
// (WSDL). Every request needs HTTP Basic authentication as "admin" with the
// control secret (control_secret.h). HTTPS when given a certificate and key.
//
// Limits keep a hostile peer cheap: bodies over kMaxSoapMessageBytes are
// refused, and so are bodies while others hold twice that (busy, 503); the
// body of a caller without the password is never kept; at most
// kMaxConnections connections are served at once, and a connection idle for
// kIdleSeconds is closed.
#include <cstdint>
#include <memory>
#include <string>

namespace soap {

class Service;

struct ServerOptions {
    std::string address = "127.0.0.1";  // IPv4 or IPv6 literal
    std::uint16_t port = 0;             // 0: any free port (BoundPort tells which)
    std::string certificateFile;        // PEM; with keyFile, serve HTTPS
    std::string keyFile;
};

inline constexpr unsigned kMaxConnections = 16;
inline constexpr unsigned kIdleSeconds = 30;
inline constexpr std::uint16_t kDefaultPort = 333;

class HttpServer {
  public:
    explicit HttpServer(Service& service);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts serving on its own thread; false with a reason (a bad address,
    // a port in use or privileged, unreadable certificate files).
    bool Start(const ServerOptions& options, std::string& error);
    void Stop();
    std::uint16_t BoundPort() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

// "ADDR:PORT", "[V6ADDR]:PORT", "ADDR" or ":PORT" into the options (the
// missing part keeps its value); false for anything else.
bool ParseListenAddress(const std::string& text, ServerOptions& options);

// The WSDL of the service, its endpoint at `endpointUrl`.
std::string ServiceDescription(const std::string& endpointUrl);

}  // namespace soap
