// Remote paths and the URLs they become. Paths are kept absolute so that a
// request never depends on the directory the reused connection was left in.
#include <strings.h>

#include <cctype>
#include <cstdlib>

#include "ftp_session.h"

namespace {

constexpr int kMaxPort = 65535;
constexpr std::string_view kScheme = "ftp://";
// A URL's "%2F" is a leading '/': the path starts at the server's root, not
// at the login directory.
constexpr const char* kRootMark = "%2F";

// Splits on '/', drops empty and "." parts, and lets ".." remove the previous part, so ".." at the
// root stays at the root: "/a/./b/../c" gives {"a", "c"}. Looping while at <= size also reads the
// part after the last slash.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

// Percent-escapes one path part with libcurl, so blanks or '%' cannot change the URL's meaning;
// when escaping fails the part is used as it is.
std::string Escaped(const FtpSession& session, const std::string& part) {
    char* escaped =
        session.curl.easyEscape(session.handle.Get(), part.c_str(), static_cast<int>(part.size()));
    if (!escaped) return part;
    std::string text(escaped);
    // Memory from libcurl's escape is released with libcurl's own free.
    session.curl.free(escaped);
    return text;
}

// The URL path of a directory, ending in '/'.
std::string DirectoryPart(const FtpSession& session, const std::vector<std::string>& parts) {
    // The root directory becomes "%2F/".
    if (parts.empty()) return std::string(kRootMark) + "/";
    // Parts {"a", "b"} become "%2Fa/b/".
    std::string url = kRootMark;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) url += '/';
        url += Escaped(session, parts[i]);
    }
    return url + "/";
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool ParsePort(const std::string& text, int& port) {
    // At most five digits and 1 to 65535, so "0" and "65536" are both rejected.
    if (text.empty() || text.size() > 5) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = std::atoi(text.c_str());
    return port >= 1 && port <= kMaxPort;
}

// Splits "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address
// (two colons or more) is bracketed.
bool SplitHostAndPort(const std::string& text, std::string& host, int& port) {
    // text is not empty; FtpServerUrl checks this before calling.
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return false;
        // The host keeps its brackets, as the URL needs them.
        host = text.substr(0, close + 1);
        const std::string rest = text.substr(close + 1);
        if (rest.empty()) return true;
        // Anything after ']' must be ":port"; "[v6]x" is rejected.
        return rest[0] == ':' && ParsePort(rest.substr(1), port);
    }
    const std::size_t colon = text.find(':');
    // Two colons or more mean a bare IPv6 address: it gets brackets, may hold only hex digits, ':'
    // and '.', and cannot carry a port.
    if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
        host = "[" + text + "]";
        return text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    }
    host = text.substr(0, colon);
    // "host:21" gives port 21; "host:" fails because the empty port is rejected.
    return colon == std::string::npos || ParsePort(text.substr(colon + 1), port);
}

bool IsHost(const std::string& host) {
    if (host.empty()) return false;
    if (host.front() == '[')
        return host.size() > 2 &&
               host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    for (const char c : host)
        if (!IsHostCharacter(c)) return false;
    return true;
}

}  // namespace

std::optional<std::string> ResolveRemotePath(const std::string& directory,
                                             const std::string& path) {
    // CR, LF and NUL are refused because the path is also sent inside command lines, where they
    // would end the line early.
    if (path.empty() || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return std::nullopt;
    const std::vector<std::string> parts =
        Components(path.front() == '/' ? path : directory + "/" + path);
    std::string resolved;
    for (const std::string& part : parts) resolved += "/" + part;
    // A path whose parts all cancel out resolves to "/".
    return resolved.empty() ? "/" : resolved;
}

std::string FtpDirectoryUrl(const FtpSession& session, const std::string& directory) {
    return session.baseUrl + DirectoryPart(session, Components(directory));
}

std::string FtpFileUrl(const FtpSession& session, const std::string& file) {
    std::vector<std::string> parts = Components(file);
    // A file path that resolves to the root gives the root directory's URL.
    if (parts.empty()) return FtpDirectoryUrl(session, "/");
    const std::string name = parts.back();
    parts.pop_back();
    // "/pub/a b.txt" becomes baseUrl + "%2Fpub/a%20b.txt".
    return session.baseUrl + DirectoryPart(session, parts) + Escaped(session, name);
}

std::string FtpServerUrl(const std::string& server, int defaultPort, std::string& problem) {
    std::string text = server;
    if (text.size() >= kScheme.size() &&
        strncasecmp(text.c_str(), kScheme.data(), kScheme.size()) == 0)
        text.erase(0, kScheme.size());
    while (!text.empty() && text.back() == '/') text.pop_back();
    std::string host;
    int port = defaultPort;
    if (text.empty() || !SplitHostAndPort(text, host, port) || !IsHost(host)) {
        problem = "\"" + server + "\" is not a server name or address";
        return {};
    }
    // Checked here as well, since defaultPort is used when the server text names no port.
    if (port < 1 || port > kMaxPort) {
        problem = "the port (FtpUsePort) is outside 1 to 65535";
        return {};
    }
    return std::string(kScheme) + host + ":" + std::to_string(port) + "/";
}
