// The e-mail commands run as macro lines against private SMTP and POP3
// servers on loopback (harness/mail_server).
#include "support/mail_server.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::MailServer;
using testsupport::ReadFile;

// Compose runs the nine Set lines that fill every field of a message for an SMTP server on the
// given port. The tests then check what the MailServer received through Messages and Envelopes.
// Values set by one line persist for later SendEmail lines in the same test, which is how empty
// parameters are shown to change nothing. CountEmailMessages is checked against a POP3 server
// whose certificate file is named in the Mail/CAFile setting.
class EmailCommands : public ValueCommands {
  protected:
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    // A failing ASSERT here ends only Compose, not the calling test. The To line passes both
    // addresses in one quoted, comma-separated string.
    void Compose(unsigned port) {
        for (const std::string& line :
             {"SetEmailServer(127.0.0.1:" + std::to_string(port) + ")",
              std::string("SetEmailFrom(sender@example.org)"),
              std::string("SetEmailTo(\"ann@example.org, bob@example.org\")"),
              std::string("SetEmailCC(cy@example.org)"),
              std::string("SetEmailBCC(hid@example.org)"),
              std::string("SetEmailSubject(\"Weekly\")"), std::string("SetEmailBody(\"Numbers\")"),
              std::string("SetEmailReplyTo(r@example.org)"),
              std::string("SetEmailErrorsTo(e@example.org)")})
            ASSERT_TRUE(Run(line)) << line << ErrorLog();
    }
};

}  // namespace

TEST_F(EmailCommands, ComposeAndSend) {
    MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started());
    Compose(server.Port());
    testsupport::WriteFile(File("one.txt"), "first");
    testsupport::WriteFile(File("two.txt"), "second");
    // SetEmailAttachment replaces the list, AddEmailAttachment appends to it.
    for (const std::string& line :
         {"AddEmailAttachment(" + Quoted("missing.txt") + ")",
          "SetEmailAttachment(" + Quoted("one.txt") + ")",
          "AddEmailAttachment(" + Quoted("two.txt") + ")", std::string("SendEmail()")})
        ASSERT_TRUE(Run(line)) << line << ErrorLog();
    // Four lines ran, but only SendEmail produces a message.
    ASSERT_EQ(server.Messages().size(), 1u);
    const std::string text = server.Messages()[0];
    // Cc wraps the address in angle brackets, while Reply-to and Errors-to do not. Each attachment
    // check spans the filename header, a blank line and the encoded content.
    for (const char* expected :
         {"Subject: Weekly\r\n", "Cc: <cy@example.org>\r\n", "Reply-to: r@example.org\r\n",
          "Errors-to: e@example.org\r\n", "\r\nNumbers\r\n",
          "filename=\"one.txt\"\r\n\r\nZmlyc3Q=\r\n", "filename=\"two.txt\"\r\n\r\nc2Vjb25k\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // missing.txt was dropped when SetEmailAttachment replaced the list.
    EXPECT_EQ(text.find("missing.txt"), std::string::npos);
    // The envelope lists the sender, then one recipient line for each To, CC and BCC address, in
    // that order.
    EXPECT_EQ(server.Envelopes()[0],
              "from sender@example.org\nto ann@example.org\nto bob@example.org\n"
              "to cy@example.org\nto hid@example.org\n");

    ASSERT_TRUE(Run("ClearEmailAttachments()"));
    ASSERT_TRUE(Run("SendEmail()")) << ErrorLog();
    ASSERT_EQ(server.Messages().size(), 2u);
    EXPECT_EQ(server.Messages()[1].find("filename="), std::string::npos);
}

TEST_F(EmailCommands, EmptyParametersChangeNothingAndFailuresAreFalse) {
    MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started());
    Compose(server.Port());
    for (const char* line :
         {"SetEmailServer(\"\")", "SetEmailTo(\"\")", "SetEmailFrom(\"\")", "SetEmailCC(\"\")",
          "SetEmailBCC(\"\")", "SetEmailSubject(\"\")", "SetEmailBody(\"\")",
          "SetEmailReplyTo(\"\")", "SetEmailErrorsTo(\"\")", "SetEmailAttachment(\"\")",
          "AddEmailAttachment(\"\")"}) {
        // Each empty parameter answers 0 without a macro error. The next message shows the
        // composed values were kept.
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
    ASSERT_TRUE(Run("SendEmail()")) << ErrorLog();
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_NE(server.Messages()[0].find("Subject: Weekly\r\n"), std::string::npos);

    // Adding a missing file succeeds, because the file is only looked for by SendEmail. SendEmail
    // then answers 0, names the file in error.log and sends nothing.
    ASSERT_TRUE(Run("AddEmailAttachment(" + Quoted("missing.txt") + ")"));
    EXPECT_EQ(Run("SendEmail()"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("missing.txt"), std::string::npos) << ErrorLog();
    EXPECT_EQ(server.Messages().size(), 1u);
}

TEST_F(EmailCommands, CountEmailMessages) {
    MailServer server("pop3", "");
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WriteProfileString("Mail", "CAFile", server.CertificateFile()));
    for (const char* name : {"1.a", "2.b", "3.c"}) server.Deliver(name, "Subject: x\r\n\r\nx\r\n");
    ASSERT_TRUE(Run("SetEmailServer(127.0.0.1:" + std::to_string(server.Port()) + ")"));
    // Each case gives the line, its expected answer and the expected value of %N. With the wrong
    // password, %N is left empty.
    RunCases({}, {
                     {"CountEmailMessages(mailuser,secret,%N)", 1, "%N", "3"},
                     {"CountEmailMessages(mailuser,wrong,%N)", 0, "%N", ""},
                 });
    EXPECT_NE(ErrorLog().find("CountEmailMessages"), std::string::npos) << ErrorLog();
}
