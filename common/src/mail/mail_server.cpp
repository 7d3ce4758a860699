/*
 * Turns a configured mail server string into a URL for libcurl, and loads the mail settings from
 * the profile. ParseMailServer strips trailing slashes, accepts an optional scheme that must be
 * the plain or the TLS one given, and checks host and port with SplitHostPort. The default port is
 * added only when no scheme was given. A failure returns a result with a problem text and ok
 * unset.
 */
#include "common/mail_server.h"

#include <cctype>

#include "common/password_scramble.h"
#include "common/profile.h"

namespace {

constexpr unsigned kMaxPort = 65535;

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool IsIpv6Char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

MailServerUrl Refused(const std::string& server, const std::string& why) {
    MailServerUrl result;
    result.host = server;
    result.problem = "Invalid mail server \"" + server + "\": " + why;
    return result;
}

// Splits "host", "host:port", "[v6]" or "[v6]:port"; false when malformed.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    std::size_t hostEnd = 0;
    if (!text.empty() && text.front() == '[') {
        hostEnd = text.find(']');
        // A missing ] or empty brackets "[]" is refused, and inside the brackets only hex digits,
        // ':' and '.' are allowed.
        if (hostEnd == std::string::npos || hostEnd == 1) return false;
        for (std::size_t i = 1; i < hostEnd; ++i)
            if (!IsIpv6Char(text[i])) return false;
        // The host keeps its brackets, as a URL needs them.
        ++hostEnd;
    } else {
        while (hostEnd < text.size() && IsHostChar(text[hostEnd])) ++hostEnd;
        // Text that begins with anything but a host character, such as "@x", is refused.
        if (hostEnd == 0) return false;
    }
    host = text.substr(0, hostEnd);
    if (hostEnd == text.size()) return true;
    // After the host only ':' and digits may follow; "h:" is refused.
    if (text[hostEnd] != ':' || hostEnd + 1 == text.size()) return false;
    port = text.substr(hostEnd + 1);
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // At most five digits keeps stoul in range; 0 and values like 70000 are refused.
    return port.size() <= 5 && std::stoul(port) > 0 && std::stoul(port) <= kMaxPort;
}

}  // namespace

MailServerUrl ParseMailServer(const std::string& server, const char* plainScheme,
                              const char* tlsScheme, unsigned port) {
    std::string rest = server;
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string scheme = plainScheme;
    bool schemeGiven = false;
    if (const auto colon = rest.find("://"); colon != std::string::npos) {
        scheme = rest.substr(0, colon);
        // The scheme is compared in lower case.
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != plainScheme && scheme != tlsScheme)
            return Refused(server, "the scheme must be " + std::string(plainScheme) + ":// or " +
                                       tlsScheme + "://");
        rest = rest.substr(colon + 3);
        schemeGiven = true;
    }
    std::string host;
    std::string portText;
    if (!SplitHostPort(rest, host, portText))
        return Refused(server, "expected a host name, optionally followed by :port");
    if (portText.empty() && !schemeGiven) portText = std::to_string(port);
    MailServerUrl result;
    result.ok = true;
    result.host = host;
    result.url = scheme + "://" + host + (portText.empty() ? "" : ":" + portText);
    return result;
}

MailSettings LoadMailSettings() {
    MailSettings settings;
    settings.user = GetProfileString(kMailSection, "User");
    const std::string scrambled = GetProfileString(kMailSection, "Password");
    // No stored password leaves it empty; a failed unscramble sets problem, but the other settings
    // are still loaded.
    if (!scrambled.empty() && !DecryptPassword(scrambled, settings.password))
        settings.problem = "The mail password in the settings could not be unscrambled";
    settings.caFile = GetProfileString(kMailSection, "CAFile");
    const int timeout =
        GetProfileInt(kMailSection, "Timeout", static_cast<int>(kDefaultMailTimeoutSeconds));
    // Zero or a negative time-out keeps the default.
    if (timeout > 0) settings.timeoutSeconds = timeout;
    return settings;
}
