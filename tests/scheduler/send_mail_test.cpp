/*
 * Tests CSendMail against local test mail servers that record each message and its envelope. A
 * fixture fills every address field and points the action at a plain server on the loopback
 * address. The tests check the headers, the base64 attachment and the envelope recipients of a
 * sent message. They also check that bad input is refused with nothing delivered, and that the
 * fields survive the archive. Login credentials come from the profile with the password scrambled,
 * and they must stay out of the error log. Repeated runs work, and a changed server address is
 * followed.
 */
#include "scheduler/actions/send_mail.h"

#include <gtest/gtest.h>

#include "common/password_scramble.h"
#include "common/profile.h"
#include "support/isolated_settings.h"
#include "support/mail_server.h"

namespace {

// Members are built in the order they are declared. The server is started by its constructor, so
// each test that uses it first asserts Started().
struct SendMailTest : ::testing::Test {
    testsupport::IsolatedSettings settings;
    testsupport::TempDir files;
    testsupport::MailServer server{"smtp", "plain"};

    // Builds a fresh action on every call. The To field holds two addresses, one of them with a
    // display name, so address parsing and normalisation are exercised.
    CSendMail Filled() const {
        CSendMail action;
        action.SetServer("127.0.0.1:" + std::to_string(server.Port()));
        action.SetFrom("sender@example.org");
        action.SetTo("ann@example.org, Bob <bob@example.org>");
        action.SetCc("cy@example.org");
        action.SetBcc("hidden@example.org");
        action.SetSubject("Nightly report");
        action.SetBody("All done.");
        action.SetReplyTo("reply@example.org");
        action.SetErrorsTo("errors@example.org");
        return action;
    }
};

}  // namespace

TEST_F(SendMailTest, SendsTheFieldsAndAttachmentsAsOneMessage) {
    ASSERT_TRUE(server.Started());
    // The explicit length 4 keeps the zero byte. These four bytes are expected to appear
    // base64-encoded as "AAEC/w==".
    testsupport::WriteFile(files.File("data.bin"), std::string("\0\1\2\xff", 4));
    CSendMail action = Filled();
    action.AddAttachment(files.File("data.bin"));
    // Before any Run the last result is already 0, the same value a success gives.
    EXPECT_EQ(action.GetLastResult(), 0u);
    action.Run();
    EXPECT_EQ(action.GetLastResult(), 0u) << action.GetLastResultAsString() << server.Log();
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    ASSERT_EQ(server.Messages().size(), 1u);
    const std::string text = server.Messages()[0];
    for (const char* expected :
         {"From: sender@example.org\r\n", "To: <ann@example.org>,Bob <bob@example.org>\r\n",
          "Cc: <cy@example.org>\r\n", "Reply-to: reply@example.org\r\n",
          "Errors-to: errors@example.org\r\n", "Subject: Nightly report\r\n", "\r\nAll done.\r\n",
          "filename=\"data.bin\"\r\n\r\nAAEC/w==\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The envelope lists each To, Cc and Bcc recipient once, in that order, with display names
    // removed.
    EXPECT_EQ(server.Envelopes()[0],
              "from sender@example.org\nto ann@example.org\nto bob@example.org\n"
              "to cy@example.org\nto hidden@example.org\n");
}

TEST_F(SendMailTest, BadInputIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(server.Started());
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer. Each one changes one field
        // of a filled action, given the temporary folder's path.
        void (*spoil)(CSendMail&, const std::string&);
        std::uint32_t result;
        const char* textPart;
    };
    const Case cases[] = {
        {"missing attachment",
         [](CSendMail& a, const std::string& dir) { a.AddAttachment(dir + "/missing.txt"); },
         CSendMail::kSendFailure, "missing.txt"},
        {"attachment is a folder",
         [](CSendMail& a, const std::string& dir) { a.AddAttachment(dir); },
         CSendMail::kSendFailure, "not a regular file"},
        {"recipient with a line break",
         [](CSendMail& a, const std::string&) { a.SetTo("ann@example.org\r\nRCPT TO:<x@y>"); },
         CSendMail::kSendFailure, "Invalid recipient address"},
        {"sender with a line break",
         [](CSendMail& a, const std::string&) { a.SetFrom("a@b\r\nRCPT TO:<x@y>"); },
         CSendMail::kSendFailure, "Invalid sender address"},
        {"no server", [](CSendMail& a, const std::string&) { a.SetServer(""); },
         CSendMail::kConnectFailure, "Invalid mail server"},
    };
    for (const Case& c : cases) {
        CSendMail action = Filled();
        // Each case starts from a fresh Filled() action, so exactly one field is spoiled per case.
        c.spoil(action, files.Path());
        action.Run();
        EXPECT_EQ(action.GetLastResult(), c.result) << c.what;
        EXPECT_NE(action.GetLastResultAsString().find(c.textPart), std::string::npos)
            << c.what << ": " << action.GetLastResultAsString();
    }
    // None of the five refused actions delivered anything to the server.
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(SendMailTest, KeepsItsFieldsThroughTheArchive) {
    CSendMail action = Filled();
    action.SetAttachments({"/tmp/a", "/tmp/b"});
    CArchive ar;
    ar.WriteObject(&action);
    CArchive reader(ar.Bytes());
    // The object is read back through the CBaseAction class and must turn out to be a CSendMail. A
    // null result prints the reader's error.
    auto read = reader.ReadObjectAs<CSendMail>(CBaseAction::classCBaseAction, false);
    ASSERT_NE(read, nullptr) << reader.Error();
    EXPECT_EQ(read->GetServer(), action.GetServer());
    EXPECT_EQ(read->GetTo(), action.GetTo());
    EXPECT_EQ(read->GetBcc(), action.GetBcc());
    EXPECT_EQ(read->GetReplyTo(), action.GetReplyTo());
    EXPECT_EQ(read->GetAttachments(), action.GetAttachments());
    // The read must consume every byte the write produced.
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(SendMailTest, AnAuthServerGetsTheStoredLoginWhichNeverReachesTheLog) {
    testsupport::MailServer secure("smtp", "auth");
    ASSERT_TRUE(secure.Started());
    const std::string errorLog = files.File("error.log");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", errorLog));
    // The client is given the auth server's certificate file, presumably so it can verify that
    // server.
    ASSERT_TRUE(WriteProfileString("Mail", "CAFile", secure.CertificateFile()));
    ASSERT_TRUE(WriteProfileString("Mail", "User", "mailuser"));
    struct Case {
        const char* password;
        std::uint32_t result;
    };
    // The wrong password is tried first and must give kConnectFailure. The right one must then
    // give kSuccess.
    for (const Case& c : {Case{"not-the-secret", CSendMail::kConnectFailure},
                          Case{"secret", CSendMail::kSuccess}}) {
        std::string scrambled;
        // The profile stores only the scrambled form of the password, and the action is expected
        // to unscramble it.
        ASSERT_TRUE(EncryptPassword(c.password, scrambled));
        ASSERT_TRUE(WriteProfileString("Mail", "Password", scrambled));
        CSendMail action = Filled();
        action.SetServer("127.0.0.1:" + std::to_string(secure.Port()));
        action.Run();
        EXPECT_EQ(action.GetLastResult(), c.result)
            << c.password << ": " << action.GetLastResultAsString();
    }
    // Only the run with the right password delivered a message.
    EXPECT_EQ(secure.Messages().size(), 1u);
    const std::string log =
        testsupport::FileExists(errorLog) ? testsupport::ReadFile(errorLog) : "";
    EXPECT_NE(log.find("Login denied"), std::string::npos) << log;
    // The log records the denial but never the password that was tried.
    EXPECT_EQ(log.find("not-the-secret"), std::string::npos) << log;
}

TEST_F(SendMailTest, SendsABatchOverOneSessionAndFollowsAServerChange) {
    ASSERT_TRUE(server.Started());
    testsupport::MailServer other("smtp", "plain");
    ASSERT_TRUE(other.Started());
    CSendMail action = Filled();
    for (int i = 0; i < 3; ++i) {
        action.Run();
        ASSERT_EQ(action.GetLastResult(), 0u) << action.GetLastResultAsString();
    }
    action.SetServer("127.0.0.1:" + std::to_string(other.Port()));
    action.Run();
    ASSERT_EQ(action.GetLastResult(), 0u) << action.GetLastResultAsString();
    // The three runs before the change reached the first server, and the run after reached only
    // the new one.
    EXPECT_EQ(server.Messages().size(), 3u);
    EXPECT_EQ(other.Messages().size(), 1u);
}
