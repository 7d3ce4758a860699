/*
 * Tests CPOP3Client against a local test mail server that gets three fresh messages before each
 * test. Before any connection, the server's certificate is written to the Mail CAFile setting. The
 * tests count messages over a plain address and over pop3s, read and delete by number, and check
 * that a failed login is reported. They also cover waiting on a silent server and ending that wait
 * with a stop request.
 */
#include <gtest/gtest.h>

#include "common/pop3_client.h"
#include "common/profile.h"
#include "platform/stop_request.h"
#include "support/isolated_settings.h"
#include "support/mail_server.h"

namespace {

using testsupport::MailServer;

// Seconds, passed as the time-out to every OpenConnection.
constexpr int kTimeoutSeconds = 20;

struct Pop3Test : ::testing::Test {
    testsupport::IsolatedSettings settings;
    MailServer server{"pop3", ""};

    void SetUp() override {
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(WriteProfileString("Mail", "CAFile", server.CertificateFile()));
        // Each body has a line starting with a dot, which POP3 dot-stuffs on the wire, so reading
        // checks that it comes back exactly as delivered.
        for (const char* name : {"1.a", "2.b", "3.c"})
            server.Deliver(name,
                           std::string("Subject: message ") + name + "\r\n\r\n.dotted\r\nbody\r\n");
    }

    std::string Plain() const { return "127.0.0.1:" + std::to_string(server.Port()); }
};

}  // namespace

TEST_F(Pop3Test, CountsOverStartTlsAndImplicitTls) {
    for (const std::string& address :
         {Plain(), "pop3s://127.0.0.1:" + std::to_string(server.TlsPort())}) {
        CPOP3Client client;
        ASSERT_TRUE(client.OpenConnection(address.c_str(), "mailuser", "secret", kTimeoutSeconds))
            << address << ": " << client.GetLastError() << server.Log();
        unsigned long count = 0;
        EXPECT_TRUE(client.TotalMessages(count)) << client.GetLastError();
        EXPECT_EQ(count, 3u) << address;
        EXPECT_EQ(client.TotalMessages(), 3u) << address;
        client.CloseConnection();
    }
}

TEST_F(Pop3Test, ReadsAndDeletesMessagesByNumber) {
    CPOP3Client client;
    ASSERT_TRUE(client.OpenConnection(Plain().c_str(), "mailuser", "secret", kTimeoutSeconds))
        << client.GetLastError();
    std::string text;
    ASSERT_TRUE(client.GetMessageByNumber(2, text)) << client.GetLastError();
    EXPECT_NE(text.find("Subject: message "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n.dotted\r\nbody\r\n"), std::string::npos) << text;
    // There is no message 9 among three, so both reading and deleting it must fail.
    EXPECT_FALSE(client.GetMessageByNumber(9, text));
    EXPECT_TRUE(client.DeleteMessage(1)) << client.GetLastError();
    EXPECT_FALSE(client.DeleteMessage(9));
    client.CloseConnection();

    // The deletion is checked from a fresh connection after CloseConnection, where both the client
    // and the server's mailbox count two.
    CPOP3Client again;
    ASSERT_TRUE(again.OpenConnection(Plain().c_str(), "mailuser", "secret", kTimeoutSeconds));
    EXPECT_EQ(again.TotalMessages(), 2u);
    EXPECT_EQ(server.MailboxSize(), 2u);
}

TEST_F(Pop3Test, AFailedLoginIsAFailureNotAnEmptyMailbox) {
    CPOP3Client client;
    EXPECT_FALSE(client.OpenConnection(Plain().c_str(), "mailuser", "wrong", kTimeoutSeconds));
    EXPECT_FALSE(client.IsLoggedIn());
    // count starts at 99 to show that a failed call leaves it alone instead of reporting zero.
    unsigned long count = 99;
    EXPECT_FALSE(client.TotalMessages(count));
    EXPECT_EQ(count, 99u);
}

TEST_F(Pop3Test, ASilentServerCostsTheTimeOutAndAStopEndsTheWait) {
    MailServer silent("smtp", "silent");
    ASSERT_TRUE(silent.Started());
    const std::string address = "127.0.0.1:" + std::to_string(silent.Port());
    CPOP3Client client;
    // With a one-second limit this attempt fails on the time-out.
    EXPECT_FALSE(client.OpenConnection(address.c_str(), "mailuser", "secret", 1));
    // With a stop already requested, even a one-hour limit must end with "Stopped"; the request is
    // then cleared so later tests are unaffected.
    platform::RequestStop();
    EXPECT_FALSE(client.OpenConnection(address.c_str(), "mailuser", "secret", 3600));
    EXPECT_EQ(client.GetLastError(), "Stopped");
    platform::ClearStopRequest();
}
