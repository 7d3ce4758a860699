/*
 * Tests CSMTP against a local MailServer run in different modes (plain, starttls, tls, auth,
 * greet421 and silent). The client takes its CAFile, User, Password and Timeout from the Mail
 * section of the isolated settings, which each test writes before connecting. Send connects, sends
 * and always disconnects, returning the last error followed by a space, so expected errors end in
 * a space. The checks cover the envelope, the headers, the body, recipients the server refuses,
 * error wording, the connection-failed flag, time-outs, stop requests and attachments that vanish
 * before sending.
 */
#include "common/smtp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/mime_message.h"
#include "common/password_scramble.h"
#include "common/profile.h"
#include "platform/stop_request.h"
#include "support/isolated_settings.h"
#include "support/mail_server.h"

namespace {

using testsupport::MailServer;

struct SmtpTest : ::testing::Test {
    testsupport::IsolatedSettings settings;

    // Without this CAFile entry, the client refuses the server's self-made certificate, as the
    // last check of ReportsEachFailureInItsStepsWords shows.
    void TrustCertificateOf(const MailServer& server) {
        ASSERT_TRUE(WriteProfileString("Mail", "CAFile", server.CertificateFile()));
    }

    // The four recipients are two To, one Cc and one Bcc, so the test can check where each kind of
    // recipient appears.
    static CMIMEMessage Message(const std::string& body) {
        CMIMEMessage message;
        message.SetFrom("Sender <sender@example.org>");
        message.AddRecipient("ann@example.org", "Ann", TO);
        message.AddRecipient("bob@example.org", "Bob", TO);
        message.AddRecipient("cy@example.org", "", CC);
        message.AddRecipient("hidden@example.org", "", BCC);
        message.SetSubject("Report");
        message.SetBody(body.c_str());
        return message;
    }

    // Sends and disconnects; the last error on failure, else empty.
    static std::string Send(const std::string& server, CMailMessage& message,
                            bool* connectFailed = nullptr) {
        CSMTP smtp(server.c_str());
        std::string error;
        // SendMessage runs only if Connect succeeded, and the error text is read before Disconnect
        // can change it.
        if (!smtp.Connect() || !smtp.SendMessage(&message)) error = smtp.GetLastError();
        if (connectFailed) *connectFailed = smtp.ConnectFailed();
        smtp.Disconnect();
        return error.empty() ? error : error + " ";
    }
};

// A loopback port on which nothing listens.
unsigned ClosedPort() {
    // Binding to port 0 lets the system choose a free loopback port; closing the socket then
    // leaves nothing listening on that port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

TEST_F(SmtpTest, DeliversOverEveryKindOfConnection) {
    struct Case {
        const char* mode;
        std::string scheme;
    };
    const Case cases[] = {
        {"plain", ""}, {"starttls", ""}, {"tls", "smtps://"}, {"auth", "smtp://"}};
    std::string scrambled;
    // The password is stored in scrambled form, as the client expects to find it in the settings.
    ASSERT_TRUE(EncryptPassword("secret", scrambled));
    ASSERT_TRUE(WriteProfileString("Mail", "Password", scrambled));
    for (const Case& c : cases) {
        // Only the server that asks for a login gets one.
        const bool login = std::string(c.mode) == "auth";
        // The user is set only for the auth server, so the other modes connect without logging in.
        ASSERT_TRUE(WriteProfileString("Mail", "User", login ? "mailuser" : ""));
        MailServer server("smtp", c.mode);
        ASSERT_TRUE(server.Started()) << c.mode;
        TrustCertificateOf(server);
        CMIMEMessage message = Message("Hello");
        const std::string address = c.scheme + "127.0.0.1:" + std::to_string(server.Port());
        EXPECT_EQ(Send(address, message), "") << c.mode << server.Log();
        ASSERT_EQ(server.Messages().size(), 1u) << c.mode << server.Log();
        // The envelope lists every recipient, including the Bcc one.
        EXPECT_EQ(server.Envelopes()[0],
                  "from sender@example.org\nto ann@example.org\nto bob@example.org\n"
                  "to cy@example.org\nto hidden@example.org\n")
            << c.mode;
        const std::string text = server.Messages()[0];
        // The To header joins name and address pairs with a comma and no space, and the Bcc
        // address appears nowhere in the message text.
        EXPECT_NE(text.find("To: Ann <ann@example.org>,Bob <bob@example.org>\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("hidden@example.org"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n\r\nHello\r\n"), std::string::npos) << text;
    }
}

TEST_F(SmtpTest, LinesStartingWithADotArriveUnchanged) {
    MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started());
    // Under SMTP, a line holding only a dot would end the message data, so arriving unchanged
    // shows that such lines were escaped in transit.
    const std::string body = ".\n.hidden\n..two\nplain\n.";
    CMailMessage message;
    message.SetFrom("sender@example.org");
    message.AddRecipient("ann@example.org");
    message.SetBody(body.c_str());
    EXPECT_EQ(Send("127.0.0.1:" + std::to_string(server.Port()), message), "");
    ASSERT_EQ(server.Messages().size(), 1u) << server.Log();
    const std::string text = server.Messages()[0];
    // Bare LF line ends arrive as CR LF, and the last line gets one as well.
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), ".\r\n.hidden\r\n..two\r\nplain\r\n.\r\n");
}

TEST_F(SmtpTest, ARefusedRecipientDoesNotStopTheMessage) {
    MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started());
    CMailMessage message;
    message.SetFrom("sender@example.org");
    message.AddRecipient("refused@example.org");
    message.AddRecipient("ann@example.org");
    CSMTP smtp(("127.0.0.1:" + std::to_string(server.Port())).c_str());
    ASSERT_TRUE(smtp.Connect());
    EXPECT_TRUE(smtp.SendMessage(&message)) << smtp.GetLastError();
    // The refused address is recorded in the refused list, and the message still goes to the
    // remaining recipient.
    ASSERT_EQ(smtp.GetRefusedRecipients().size(), 1u);
    EXPECT_NE(smtp.GetRefusedRecipients()[0].find("refused@example.org"), std::string::npos);
    smtp.Disconnect();
    ASSERT_EQ(server.Envelopes().size(), 1u);
    EXPECT_EQ(server.Envelopes()[0], "from sender@example.org\nto ann@example.org\n");
}

TEST_F(SmtpTest, ReportsEachFailureInItsStepsWords) {
    MailServer plain("smtp", "plain");
    MailServer busy("smtp", "greet421");
    MailServer secure("smtp", "starttls");
    ASSERT_TRUE(plain.Started() && busy.Started() && secure.Started());
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    struct Case {
        std::string server;
        std::string recipient;
        std::string error;
        bool connectFailed;
    };
    const Case cases[] = {
        {closed, "ann@example.org", "Unable to connect to server: \"" + closed + "\" ", true},
        {"127.0.0.1:" + std::to_string(busy.Port()), "ann@example.org", "Server didn't respond. ",
         true},
        {"127.0.0.1:" + std::to_string(plain.Port()), "refused@example.org",
         "550:SMTP server error ", false},
        {"ftp://127.0.0.1", "ann@example.org",
         "Invalid mail server \"ftp://127.0.0.1\": the scheme must be smtp:// or smtps:// ", true},
    };
    for (const Case& c : cases) {
        CMailMessage message;
        message.SetFrom("sender@example.org");
        message.AddRecipient(c.recipient.c_str());
        bool connectFailed = false;
        EXPECT_EQ(Send(c.server, message, &connectFailed), c.error) << c.server;
        EXPECT_EQ(connectFailed, c.connectFailed) << c.server;
    }
    // A certificate nobody vouches for is refused.
    CMailMessage message;
    message.SetFrom("sender@example.org");
    message.AddRecipient("ann@example.org");
    // This test wrote no CAFile, so the starttls server's certificate is refused and nothing is
    // delivered.
    EXPECT_NE(Send("127.0.0.1:" + std::to_string(secure.Port()), message), "");
    EXPECT_TRUE(secure.Messages().empty());
}

TEST_F(SmtpTest, ASilentServerCostsTheTimeOutAndAStopEndsTheWait) {
    MailServer silent("smtp", "silent");
    ASSERT_TRUE(silent.Started());
    const std::string address = "127.0.0.1:" + std::to_string(silent.Port());
    // With a one-second time-out, the silent server produces "Server didn't respond." and counts
    // as a failed connection.
    ASSERT_TRUE(WriteProfileInt("Mail", "Timeout", 1));
    CMailMessage message;
    message.SetFrom("sender@example.org");
    message.AddRecipient("ann@example.org");
    bool connectFailed = false;
    EXPECT_EQ(Send(address, message, &connectFailed), "Server didn't respond. ");
    EXPECT_TRUE(connectFailed);
    ASSERT_TRUE(WriteProfileInt("Mail", "Timeout", 3600));
    // With an hour-long time-out, the stop request ends the wait and the error reads "Stopped".
    platform::RequestStop();
    EXPECT_EQ(Send(address, message), "Stopped ");
    platform::ClearStopRequest();
}

TEST_F(SmtpTest, AnAttachmentThatVanishesFailsTheMessageWithItsName) {
    MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started());
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("report.bin"), std::string(100000, '\x7f'));
    CMIMEMessage message = Message("Attached");
    ASSERT_TRUE(message.AddMIMEPart(dir.File("report.bin").c_str()));
    // The file is removed after AddMIMEPart accepted it, so the failure happens while sending; the
    // error names the path and the server receives no message.
    std::filesystem::remove(dir.File("report.bin"));
    const std::string error = Send("127.0.0.1:" + std::to_string(server.Port()), message);
    EXPECT_NE(error.find(dir.File("report.bin")), std::string::npos) << error;
    EXPECT_TRUE(server.Messages().empty());
}
