/*
 * Builds plain and MIME mail messages, formats them and checks the results: exact header and body
 * bytes, base64 line lengths, and that outside text cannot start a header line. Further tests
 * cover refused addresses, how recipient lists split, attachments that cannot be read,
 * quoted-printable bodies, and folded or encoded header lines. Every test calls FormatMessage
 * before reading the header, the text or the body pieces. A MailBodyReader over the body pieces
 * reads attachment data as it goes, so a gigabyte file is never loaded whole and a file swapped
 * after it was added is caught at read time.
 */
#include "common/mail_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/mime_message.h"
#include "support/temp_dir.h"

namespace {

// 1 January 1970, a Thursday.
constexpr std::time_t kEpoch = 0;

// One Read call into a buffer as large as the limit, cut to the count returned; for the gigabyte
// attachment that is exactly the first 65536 bytes.
std::string ReadAll(const CMailMessage& message, std::size_t limit) {
    MailBodyReader reader(message.GetBodyPieces(), message.GetCharsPerLine());
    std::string text(limit, '\0');
    text.resize(reader.Read(text.data(), text.size()));
    return text;
}

// Splits at CRLF and drops any text after the last CRLF; it serves for whole messages and base64
// sections too.
std::vector<std::string> HeaderLines(const std::string& header) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = header.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(header.substr(start, end - start));
    return lines;
}

}  // namespace

TEST(MailMessage, BuildsTheHeaderAndBodyByteForByte) {
    CMailMessage message;
    message.SetFrom("me@example.org");
    message.AddRecipient("ann@example.org", "Ann", TO);
    message.AddRecipient("bob@example.org", "", TO);
    message.AddRecipient("cy@example.org", "Cy", CC);
    message.AddRecipient("hidden@example.org", "Hidden", BCC);
    message.SetReplyTo("reply@example.org");
    message.SetErrorsTo("errors@example.org");
    message.SetSubject("Status");
    message.SetBody("line one\nline two");
    message.AddHeaderLine("X-Priority: 3");
    message.SetDateTime(kEpoch);
    message.FormatMessage();
    // The BCC recipient appears nowhere yet is still counted, and a recipient without a name
    // becomes bare angle brackets. The body's LF becomes CRLF and a final CRLF is added, and
    // X-Mailer comes before the added header line.
    EXPECT_EQ(message.GetFormattedText(),
              "From: me@example.org\r\n"
              "To: Ann <ann@example.org>,<bob@example.org>\r\n"
              "Cc: Cy <cy@example.org>\r\n"
              "Reply-to: reply@example.org\r\n"
              "Errors-to: errors@example.org\r\n"
              "Date: Thu, 01 Jan 70 00:00:00 GMT\r\n"
              "Subject: Status\r\n"
              "X-Mailer: ZK Mail\r\n"
              "X-Priority: 3\r\n"
              "\r\n"
              "line one\r\nline two\r\n");
    EXPECT_EQ(message.GetNumRecipients(BCC), 1);
}

TEST(MailMessage, BuildsTheMimeMessageByteForByte) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("note.txt"), "hello world\n");
    CMIMEMessage message;
    message.SetFrom("me@example.org");
    message.AddRecipient("ann@example.org", "", TO);
    message.SetSubject("Files");
    message.SetBody("See attached.");
    message.SetDateTime(kEpoch);
    ASSERT_TRUE(message.AddMIMEPart(dir.File("note.txt").c_str()));
    message.FormatMessage();
    // The text part goes out as 7Bit and the attachment as base64 under its file name, and the
    // closing boundary carries a trailing "--".
    EXPECT_EQ(message.GetFormattedText(),
              "From: me@example.org\r\n"
              "To: <ann@example.org>\r\n"
              "Date: Thu, 01 Jan 70 00:00:00 GMT\r\n"
              "Subject: Files\r\n"
              "X-Mailer: ZK Mail\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=ZK_MAIL_PaRt_BoUnDaRy_05151998\r\n"
              "\r\n"
              "This is a multi-part message in MIME format.\r\n"
              "--ZK_MAIL_PaRt_BoUnDaRy_05151998\r\n"
              "Content-Type: text/plain\r\n"
              "Content-Transfer-Encoding: 7Bit\r\n"
              "\r\n"
              "See attached.\r\n"
              "--ZK_MAIL_PaRt_BoUnDaRy_05151998\r\n"
              "Content-Type: application/octet-stream; name=\"note.txt\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"note.txt\"\r\n"
              "\r\n"
              "aGVsbG8gd29ybGQK\r\n"
              "--ZK_MAIL_PaRt_BoUnDaRy_05151998--\r\n");
}

TEST(MailMessage, BreaksBase64IntoLinesOfTheConfiguredLength) {
    testsupport::TempDir dir;
    struct Case {
        std::size_t bytes;
        int charsPerLine;
        std::vector<std::size_t> lineLengths;
    };
    // Base64 turns each 3 bytes into 4 characters. 57 bytes fill one 76-character line, and 58
    // need 80 characters, so 76 then 4. 200 bytes need 67 groups, or 268 characters: 76 three
    // times and 40. 10 bytes make 16 characters, split 8 and 8 at width 8 or kept as one line at
    // 1000.
    const Case cases[] = {
        {0, 76, {}},         {1, 76, {4}},    {57, 76, {76}},   {58, 76, {76, 4}},
        {114, 76, {76, 76}}, {10, 8, {8, 8}}, {10, 1000, {16}}, {200, 76, {76, 76, 76, 40}},
    };
    for (const Case& c : cases) {
        std::string bytes;
        // i * 37 % 256 spreads the bytes over many different values.
        for (std::size_t i = 0; i < c.bytes; ++i) bytes += static_cast<char>(i * 37 % 256);
        testsupport::WriteFile(dir.File("data.bin"), bytes);
        CMIMEMessage message;
        message.SetCharsPerLine(c.charsPerLine);
        ASSERT_TRUE(message.AddMIMEPart(dir.File("data.bin").c_str()));
        message.FormatMessage();
        const std::string text = ReadAll(message, 1 << 16);
        // 23 is the length of the searched text, so start lands on the first base64 character.
        const auto start = text.find("filename=\"data.bin\"\r\n\r\n") + 23;
        const auto end = text.find("--ZK_MAIL", start);
        std::vector<std::size_t> lengths;
        for (const std::string& line : HeaderLines(text.substr(start, end - start)))
            lengths.push_back(line.size());
        EXPECT_EQ(lengths, c.lineLengths) << c.bytes << " bytes, " << c.charsPerLine;
    }
}

TEST(MailMessage, OutsideTextNeverAddsAHeaderLine) {
    CMIMEMessage message;
    // Each value carries CR, LF or a lone CR followed by what would read as a new header line.
    message.SetFrom("me@example.org\r\nBcc: spy@example.org");
    message.SetSubject("Hi\r\nBcc: spy@example.org");
    message.AddRecipient("ann@example.org", "Ann\nBcc: spy@example.org", TO);
    message.SetReplyTo("r@example.org\rX-Evil: 1");
    message.AddHeaderLine("X-Note: a\r\n\r\nbody injected");
    message.FormatMessage();
    for (const std::string& line : HeaderLines(message.GetHeader())) {
        EXPECT_EQ(line.rfind("Bcc:", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("X-Evil", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("body injected", 0), std::string::npos) << line;
    }
    // The header ends once, at its end.
    EXPECT_EQ(message.GetHeader().find("\r\n\r\n"), message.GetHeader().size() - 4);
}

TEST(MailMessage, RefusesUnsafeAddresses) {
    // Refused in turn: empty, a CR or LF inside, a space, angle brackets, a control byte and a
    // stray closing bracket.
    const char* refused[] = {
        "", "a@b\r\nRCPT TO:<x@y>", "a@b\n", "two words@x", "<a@b>", "a\x01@b", "a>@b"};
    for (const char* address : refused) {
        CMailMessage message;
        EXPECT_FALSE(message.AddRecipient(address, "", TO)) << address;
        EXPECT_EQ(message.GetNumRecipients(TO), 0) << address;
    }
    CMailMessage message;
    // Spaces around the address are trimmed, so it is accepted and stored without them.
    EXPECT_TRUE(message.AddRecipient("  ann@example.org ", "", CC));
    std::string address;
    std::string name;
    ASSERT_TRUE(message.GetRecipient(address, name, 0, CC));
    EXPECT_EQ(address, "ann@example.org");
}

TEST(MailMessage, SplitsRecipientLists) {
    struct Case {
        const char* list;
        bool allAdded;
        std::vector<std::pair<std::string, std::string>> recipients;
    };
    // Commas and semicolons both separate entries, and empty entries are skipped. The return is
    // nonzero only when every entry was added, yet good entries are kept anyway. Text after the
    // angle brackets spoils that whole entry, and an entry containing CRLF is dropped while c@z is
    // still added.
    const Case cases[] = {
        {"a@x", true, {{"a@x", ""}}},
        {"a@x, Bo <b@y>; c@z", true, {{"a@x", ""}, {"b@y", "Bo"}, {"c@z", ""}}},
        {" ; ,a@x,, ", true, {{"a@x", ""}}},
        {"a@x, bad address, c@z", false, {{"a@x", ""}, {"c@z", ""}}},
        {"Bo <b@y> trailing", false, {}},
        {"a@x\r\nRCPT TO:<b@y>, c@z", false, {{"c@z", ""}}},
    };
    for (const Case& c : cases) {
        CMailMessage message;
        EXPECT_EQ(message.AddMultipleRecipients(c.list, TO) != 0, c.allAdded) << c.list;
        std::vector<std::pair<std::string, std::string>> got;
        std::string address;
        std::string name;
        for (int i = 0; message.GetRecipient(address, name, i, TO); ++i)
            got.emplace_back(address, name);
        EXPECT_EQ(got, c.recipients) << c.list;
    }
}

TEST(MailMessage, RefusesAttachmentsItCannotRead) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // A missing path, a directory and a FIFO are each refused, and LastPartProblem names the path.
    for (const std::string& path : {dir.File("missing"), dir.File("folder"), dir.File("pipe")}) {
        CMIMEMessage message;
        EXPECT_FALSE(message.AddMIMEPart(path.c_str())) << path;
        EXPECT_NE(message.LastPartProblem().find(path), std::string::npos)
            << message.LastPartProblem();
    }
}

TEST(MailMessage, StreamsAHugeAttachmentInsteadOfLoadingIt) {
    testsupport::TempDir dir;
    const std::string path = dir.File("huge.bin");
    constexpr off_t kGigabyte = off_t{1} << 30;
    testsupport::WriteFile(path, "");
    // truncate makes a 1 GiB sparse file without writing its data.
    ASSERT_EQ(truncate(path.c_str(), kGigabyte), 0);
    CMIMEMessage message;
    ASSERT_TRUE(message.AddMIMEPart(path.c_str()));
    message.FormatMessage();
    const std::string start = ReadAll(message, 1 << 16);
    ASSERT_EQ(start.size(), std::size_t{1} << 16);
    // Zero bytes encode as A, so a full 76-character line of A shows attachment data was streamed
    // into the body.
    EXPECT_NE(start.find(std::string(76, 'A') + "\r\n"), std::string::npos);
}

TEST(MailMessage, TextThatSevenBitCannotCarryGoesQuotedPrintable) {
    struct Case {
        std::string body;
        const char* encoding;
        std::string encoded;
    };
    // UTF-8 bytes become =XX, '=' becomes =3D and a trailing space =20. 80 a's stay 7Bit, while
    // 1000 a's get 13 soft breaks after 75 characters each: 975 plus the last 25.
    const Case cases[] = {
        {"plain text", "7Bit", "plain text\r\n"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e = 1 ",
         "quoted-printable", "Gr=C3=BC=C3=9Fe =3D 1=20\r\n"},
        {std::string(80, 'a'), "7Bit", std::string(80, 'a') + "\r\n"},
        {std::string(1000, 'a'), "quoted-printable",
         [] {
             std::string out;
             for (int i = 0; i < 13; ++i) out += std::string(75, 'a') + "=\r\n";
             return out + std::string(25, 'a') + "\r\n";
         }()},
    };
    for (const Case& c : cases) {
        CMIMEMessage message;
        message.SetBody(c.body.c_str());
        message.FormatMessage();
        const std::string text = message.GetFormattedText();
        const std::string header =
            std::string("Content-Transfer-Encoding: ") + c.encoding + "\r\n\r\n";
        const auto start = text.find(header);
        ASSERT_NE(start, std::string::npos) << c.body << "\n" << text;
        const auto end = text.find("--ZK_MAIL", start);
        EXPECT_EQ(text.substr(start + header.size(), end - start - header.size()), c.encoded);
        // Every line of the whole message must keep within 998 characters.
        for (const std::string& line : HeaderLines(text)) EXPECT_LE(line.size(), 998u);
    }
}

TEST(MailMessage, LongAndNonAsciiHeaderValuesStayWithinTheLineLimit) {
    CMailMessage message;
    for (int i = 0; i < 100; ++i)
        message.AddRecipient(("user" + std::to_string(i) + "@example.org").c_str(), "", TO);
    message.AddRecipient("ju@example.org", "J\xC3\xBCrgen", CC);
    message.SetSubject(
        "Gr\xC3\xBC\xC3\x9F"
        "e");
    message.FormatMessage();
    const std::string& header = message.GetHeader();
    for (const std::string& line : HeaderLines(header)) EXPECT_LE(line.size(), 998u) << line;
    // The non-ASCII subject and display name go out as UTF-8 B encoded-words, while the address
    // stays plain.
    EXPECT_NE(header.find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("Cc: =?UTF-8?B?SsO8cmdlbg==?= <ju@example.org>\r\n"), std::string::npos)
        << header;
    EXPECT_NE(header.find("<user0@example.org>,<user1@example.org>,"), std::string::npos);
    // The long To line is folded after a comma, with the continuation line starting with a space.
    EXPECT_NE(header.find(",\r\n <user"), std::string::npos);
    // Without its folds the To line lists every recipient in order.
    std::string unfolded = header;
    // Removing each CRLF-space pair undoes the folds.
    for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
    std::string expected = "To: ";
    for (int i = 0; i < 100; ++i)
        expected += (i ? ",<user" : "<user") + std::to_string(i) + "@example.org>";
    EXPECT_NE(unfolded.find(expected + "\r\n"), std::string::npos) << unfolded;
}

TEST(MailMessage, AnAttachmentSwappedForAPipeFailsInsteadOfBlocking) {
    testsupport::TempDir dir;
    const std::string path = dir.File("data.bin");
    testsupport::WriteFile(path, "data");
    CMIMEMessage message;
    ASSERT_TRUE(message.AddMIMEPart(path.c_str()));
    std::filesystem::remove(path);
    // The file is replaced by a FIFO after AddMIMEPart accepted it; reading must then fail with
    // "not a regular file" rather than wait on the FIFO.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    message.FormatMessage();
    MailBodyReader reader(message.GetBodyPieces(), message.GetCharsPerLine());
    std::string buffer(1 << 16, '\0');
    // Keeps reading until Read returns 0, when the reader has stopped.
    while (reader.Read(buffer.data(), buffer.size()) > 0) {
    }
    ASSERT_TRUE(reader.Failed());
    EXPECT_NE(reader.Problem().find("not a regular file"), std::string::npos) << reader.Problem();
}
