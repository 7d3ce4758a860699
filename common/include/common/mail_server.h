#pragma once
// Where and how the mail clients connect: the server text a user typed
// ("mail.example.org", "host:2525", "smtps://host", "[::1]:110") made into a
// URL for the transport, and the settings of section "Mail":
//   User, Password   the login for SMTP AUTH (Password scrambled, see
//                    password_scramble.h); never written to any log
//   CAFile           a PEM file of certificate authorities to trust (for
//                    private and test servers); empty: the system's store
//                    alone
//   Timeout          seconds a connection or an unanswered reply may take
//                    (default 60)
#include <string>

struct MailServerUrl {
    bool ok = false;
    std::string url;      // "smtp://host:25" (ok) or empty
    std::string host;     // as typed, for messages
    std::string problem;  // why the text was refused
};

// `schemes` are the two schemes allowed ("smtp", "smtps" or "pop3",
// "pop3s"); the first is used when the text names none, with `port` when
// the text names none either.
MailServerUrl ParseMailServer(const std::string& server, const char* plainScheme,
                              const char* tlsScheme, unsigned port);

struct MailSettings {
    std::string user;
    std::string password;
    std::string caFile;
    long timeoutSeconds = 60;
    std::string problem;  // a password that could not be unscrambled
};

inline constexpr const char* kMailSection = "Mail";
inline constexpr long kDefaultMailTimeoutSeconds = 60;

MailSettings LoadMailSettings();
