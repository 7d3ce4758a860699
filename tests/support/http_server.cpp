/*
 * A private constructor starts the harness script with start arguments chosen by each factory and
 * a state directory, then reads the chosen port from "state/port"; the destructor runs the
 * script's stop command. Url combines the scheme, the loopback address and that port.
 */
#include "support/http_server.h"

#include <unistd.h>

#include <cstdlib>

namespace testsupport {

namespace {

constexpr std::size_t kPatternPeriod = 256;

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

HttpServer::HttpServer(const std::string& startArguments, const char* scheme) : m_scheme(scheme) {
    // The server ends with this process even when it ends without stopping it.
    const std::string command = "VESK_SERVER_OWNER=" + std::to_string(::getpid()) + " " +
                                Quoted(VESK_HTTP_SERVER_SCRIPT) + " start " + startArguments + " " +
                                Quoted(m_state.File("state")) + " >/dev/null";
    // A failed start leaves m_port at 0, so Started() is false.
    if (std::system(command.c_str()) != 0) return;
    const std::string text = ReadFile(m_state.File("state/port"));
    m_port = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

std::unique_ptr<HttpServer> HttpServer::Files(const std::string& directory) {
    // The constructor is private, so the factories use new directly, since std::make_unique could
    // not call it.
    return std::unique_ptr<HttpServer>(new HttpServer("files " + Quoted(directory), "http"));
}

std::unique_ptr<HttpServer> HttpServer::Ftp(const std::string& directory) {
    return std::unique_ptr<HttpServer>(new HttpServer("ftp " + Quoted(directory), "ftp"));
}

std::unique_ptr<HttpServer> HttpServer::Faulty() {
    return std::unique_ptr<HttpServer>(new HttpServer("faulty", "http"));
}

std::unique_ptr<HttpServer> HttpServer::FaultyTls() {
    return std::unique_ptr<HttpServer>(new HttpServer("tls", "https"));
}

HttpServer::~HttpServer() {
    const std::string command =
        Quoted(VESK_HTTP_SERVER_SCRIPT) + " stop " + Quoted(m_state.File("state")) + " >/dev/null";
    [[maybe_unused]] const int stopped = std::system(command.c_str());
}

std::string HttpServer::Url(const std::string& path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::string HttpServer::Log() const {
    const std::string log = m_state.File("state/server.log");
    return FileExists(log) ? ReadFile(log) : "";
}

std::string TestPattern(std::size_t size) {
    std::string pattern(size, '\0');
    // Byte i is i mod 256, so byte 300 holds 44 and the sequence restarts every 256 bytes.
    for (std::size_t i = 0; i < size; ++i) pattern[i] = static_cast<char>(i % kPatternPeriod);
    return pattern;
}

}  // namespace testsupport
