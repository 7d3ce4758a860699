// tidewatch running tasks whose actions talk to real peers on loopback: mail
// to a private SMTP server, SQL on the SQLite ODBC data source, downloads
// from a private HTTP server. The schedule is a real file; the task's
// translations travel in it to the actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/odbc_session.h"
#include "scheduler/actions/internet_download_file.h"
#include "scheduler/actions/on_error.h"
#include "scheduler/actions/send_mail.h"
#include "scheduler/actions/sql_script.h"
#include "support/http_server.h"
#include "support/mail_server.h"
#include "support/odbc_sources.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

// Each test builds one task from its actions, saves the schedule and runs only that task through
// tidewatch's /run: option, then checks what the peer on loopback received or left behind.
class TidewatchPeers : public Tidewatch {
  protected:
    // Runs a task of `actions` (with %HOST% translated) by hand; the outcome
    // of tidewatch's run.
    Outcome RunActions(const std::string& description,
                       const std::vector<const CBaseAction*>& actions) {
        CTask task;
        task.SetDescription(description);
        // A fixed one-time trigger in 2030 makes the result independent of today's date, and the
        // task runs because /run: asks for it, not because its time came.
        const COnce later = OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0));
        task.SetTrigger(&later);
        // Each expectation below that names backup-7 depends on this translation reaching the
        // action through the saved schedule file.
        task.SetTranslationString("%HOST%", "backup-7");
        for (const CBaseAction* action : actions) task.AddAction(*action);
        const int id = m_schedule.AddTask(task);
        const std::string path = m_dir.File("main.tdw");
        Save(path);
        // The ID that AddTask returned selects the task; the outcome carries tidewatch's exit code
        // and its output.
        return Run({path, "/run:" + std::to_string(id)});
    }
    // A missing error log reads as empty, so failure messages can append it even when nothing was
    // logged.
    std::string ErrorLog() const {
        const std::string path = m_dir.File("error.log");
        return testsupport::FileExists(path) ? ReadFile(path) : "";
    }
};

TEST_F(TidewatchPeers, MailWithItsAttachmentReachesTheServer) {
    testsupport::MailServer server("smtp", "plain");
    ASSERT_TRUE(server.Started()) << server.Log();
    // The explicit length 4 is needed because the bytes include a NUL, where a plain C-string
    // constructor would stop.
    testsupport::WriteFile(m_dir.File("backup-7.bin"), std::string("\0\1\2\xff", 4));
    CSendMail mail;
    mail.SetServer("127.0.0.1:" + std::to_string(server.Port()));
    mail.SetFrom("tidewatch@example.org");
    mail.SetTo("ann@example.org");
    mail.SetSubject("Nightly report for %HOST%");
    mail.SetBody("All done.");
    // The attachment path holds %HOST% too, so the file is only found after translation, as
    // backup-7.bin.
    mail.AddAttachment(m_dir.File("%HOST%.bin"));

    const Outcome outcome = RunActions("Mail", {&mail});
    EXPECT_EQ(outcome.code, 0) << outcome.output << ErrorLog() << server.Log();
    ASSERT_EQ(server.Messages().size(), 1u) << server.Log();
    const std::string text = server.Messages()[0];
    // These expect SMTP's CRLF line ends, a translated subject, the body, and the attachment part
    // named by its translated file name and followed by its encoded content.
    for (const char* expected : {"Subject: Nightly report for backup-7\r\n", "\r\nAll done.\r\n",
                                 "filename=\"backup-7.bin\"\r\n\r\nAAEC/w==\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The envelope is the sender and recipient the server got in the SMTP exchange, kept apart
    // from the message headers.
    EXPECT_EQ(server.Envelopes()[0], "from tidewatch@example.org\nto ann@example.org\n");
}

TEST_F(TidewatchPeers, SqlScriptBatchesLeaveTheirRows) {
    const testsupport::OdbcSources sources;
    // The test stops here when the data source was not prepared beforehand, instead of failing
    // later on the first query.
    ASSERT_TRUE(sources.SqliteReady()) << "the vesk_odbc fixture did not run";
    // The GO lines split the text into four batches, and the last one has no GO after it, so the
    // script must also run a trailing batch. DROP TABLE IF EXISTS lets a rerun start from an empty
    // table.
    testsupport::WriteFile(m_dir.File("people.sql"),
                           "DROP TABLE IF EXISTS tidewatch_people\nGO\n"
                           "CREATE TABLE tidewatch_people (name TEXT)\nGO\n"
                           "INSERT INTO tidewatch_people VALUES ('Ann')\n"
                           "GO\nINSERT INTO tidewatch_people VALUES ('%HOST%')\n");
    CSQLScript script;
    script.SetDSN(sources.Sqlite().dsn, "", "");
    script.SetFileName(m_dir.File("people.sql"));
    script.SetScriptFromFile(true);
    // A second session in the same run.
    CSQLScript more;
    more.SetDSN(sources.Sqlite().dsn, "", "");
    // This action inserts into the table the first action created, so it depends on the task
    // running its actions in order.
    more.SetCommand("INSERT INTO tidewatch_people VALUES ('Cy')");

    const Outcome outcome = RunActions("SQL", {&script, &more});
    EXPECT_EQ(outcome.code, 0) << outcome.output << ErrorLog();
    COdbcSession session;
    OdbcTable table;
    // A session of the test's own reads the rows back, so only what the run left in the data
    // source counts.
    ASSERT_TRUE(session.Open("DSN=" + sources.Sqlite().dsn)) << session.LastError();
    ASSERT_TRUE(session.Query("SELECT name FROM tidewatch_people ORDER BY name", table))
        << session.LastError();
    std::vector<std::string> names;
    for (std::size_t row = 0; row < table.rows; ++row) names.emplace_back(table.Field(row, 0));
    // SQLite's default collation compares bytes: 'A' (65) and 'C' (67) sort before 'b' (98), so
    // backup-7 comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cy", "backup-7"}));
}

// Builds a download action from a URL and a destination file. Either one may hold %HOST%, which
// the task translates when it runs.
CInternetDownloadFile Download(const std::string& url, const std::string& file) {
    CInternetDownloadFile action;
    action.SetURL(url);
    action.SetFileName(file);
    return action;
}

TEST_F(TidewatchPeers, DownloadedFileArrives) {
    testsupport::TempDir served;
    testsupport::WriteFile(served.File("backup-7.txt"), "served text\n");
    const auto server = testsupport::HttpServer::Files(served.Path());
    ASSERT_TRUE(server->Started());
    // Both the URL and the file name hold %HOST%. The server only has backup-7.txt, and the copy
    // must land at "fetched backup-7.txt", space included.
    const CInternetDownloadFile fetch =
        Download(server->Url("%HOST%.txt"), m_dir.File("fetched %HOST%.txt"));

    const Outcome outcome = RunActions("Download", {&fetch});
    EXPECT_EQ(outcome.code, 0) << outcome.output << ErrorLog() << server->Log();
    EXPECT_EQ(ReadFile(m_dir.File("fetched backup-7.txt")), "served text\n");
}

// A 404 fails the download and so the task, but the on-error action lets
// the task go on to its next action.
TEST_F(TidewatchPeers, AMissingDownloadFailsTheTaskAndOnErrorGoesOn) {
    // The test expects this server's status/404 path to fail the download.
    const auto server = testsupport::HttpServer::Faulty();
    ASSERT_TRUE(server->Started());
    const std::string url = server->Url("status/404");
    const CInternetDownloadFile fetch = Download(url, m_dir.File("never.bin"));
    COnError goOn;
    goOn.SetRetryFailAction(COnError::kContinue);
    const std::string after = m_dir.File("after");
    const CDosCommand next = Shell("echo went on > '" + after + "'");

    // Order matters here: the on-error action sits between the failing download and the shell
    // command that it lets run.
    const Outcome outcome = RunActions("Download 404", {&fetch, &goOn, &next});
    // The task still ends in Error and names the failing action by its 1-based position and kind,
    // even though a later action ran.
    EXPECT_NE(outcome.output.find("ended: Error"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("failed: action 1 (Internet File): Error"), std::string::npos)
        << outcome.output;
    EXPECT_NE(ErrorLog().find("Error openning URL " + url), std::string::npos) << ErrorLog();
    // The failed download leaves no destination file behind.
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("never.bin")));
    EXPECT_EQ(ReadFile(after), "went on\n");
}

}  // namespace
}  // namespace tidewatchtest
