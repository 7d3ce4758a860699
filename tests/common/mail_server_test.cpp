/*
 * Checks case by case how ParseMailServer turns a server text into a URL or refuses it. A bare
 * host gets the smtp scheme and port 25, a given port is kept, and an smtps text with no port
 * stays without one. The scheme is lower-cased and a trailing slash is dropped. Bad ports, other
 * schemes, user parts, paths, spaces and line breaks are all refused.
 */
#include "common/mail_server.h"

#include <gtest/gtest.h>

TEST(MailServerText, BecomesAUrlOrAClearRefusal) {
    struct Case {
        const char* text;
        const char* url;  // nullptr: refused
    };
    const Case cases[] = {
        {"mail.example.org", "smtp://mail.example.org:25"},
        {"mail.example.org:2525", "smtp://mail.example.org:2525"},
        {"smtps://mail.example.org", "smtps://mail.example.org"},
        {"SMTP://mail.example.org:587/", "smtp://mail.example.org:587"},
        {"[::1]:2525", "smtp://[::1]:2525"},
        {"[::1]", "smtp://[::1]:25"},
        {"127.0.0.1", "smtp://127.0.0.1:25"},
        {"", nullptr},
        {"pop3://mail.example.org", nullptr},
        {"mail.example.org:0", nullptr},
        {"mail.example.org:65536", nullptr},
        {"mail.example.org:25x", nullptr},
        {"mail.example.org\r\nRCPT TO:<x@y>", nullptr},
        {"user@mail.example.org", nullptr},
        {"mail.example.org/path", nullptr},
        {"[::1", nullptr},
        {"[mail]", nullptr},
        {"two words", nullptr},
    };
    for (const Case& c : cases) {
        const MailServerUrl url = ParseMailServer(c.text, "smtp", "smtps", 25);
        EXPECT_EQ(url.ok, c.url != nullptr) << c.text;
        if (c.url) {
            EXPECT_EQ(url.url, c.url);
        } else {
            // A refusal must give its reason in the problem text, not just a false ok.
            EXPECT_NE(url.problem.find("Invalid mail server"), std::string::npos) << c.text;
        }
    }
}
