// The SQL script action over the SQLite ODBC driver (harness/odbc_sources).
#include "scheduler/actions/sql_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/odbc_session.h"
#include "common/profile.h"
#include "scheduler/tasks/task.h"
#include "support/isolated_settings.h"
#include "support/odbc_sources.h"

namespace {

// Each test points the error log into its own isolated settings directory, so ErrorLog reads only
// the messages of that test.
struct SqlScriptTest : ::testing::Test {
    void SetUp() override {
        // The VeskSqlite data source must already exist through sources. Without it every test
        // fails here instead of failing later on the connection.
        ASSERT_TRUE(sources.SqliteReady()) << "the vesk_odbc fixture did not run";
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", settings.Dir().File("error.log")));
    }
    std::string ErrorLog() const {
        const std::string path = settings.Dir().File("error.log");
        // The result is empty until the action has logged something.
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    std::vector<std::string> Names() {
        COdbcSession session;
        OdbcTable table;
        // On failure the result is a single element holding the session's error in angle brackets.
        // A failed comparison then shows why, instead of showing an empty list.
        if (!session.Open("DSN=VeskSqlite") ||
            !session.Query("SELECT name FROM action_people ORDER BY name", table))
            return {"<" + session.LastError() + ">"};
        std::vector<std::string> names;
        for (std::size_t row = 0; row < table.rows; ++row) names.emplace_back(table.Field(row, 0));
        return names;
    }
    // Each statement connects to the same data source with an empty user and password, and runs
    // the given text as its command.
    CSQLScript Statement(const std::string& text) const {
        CSQLScript action;
        action.SetDSN("VeskSqlite", "", "");
        action.SetCommand(text);
        return action;
    }

    testsupport::OdbcSources sources;
    testsupport::IsolatedSettings settings;
};

}  // namespace

TEST_F(SqlScriptTest, ResultCodesAndTexts) {
    CSQLScript action = Statement("DROP TABLE IF EXISTS action_people");
    // A new action reports kNotRun, shown as "None", until Run is called.
    EXPECT_EQ(action.GetLastResult(), CBaseAction::kNotRun);
    EXPECT_EQ(action.GetLastResultAsString(), "None");
    action.Run();
    EXPECT_EQ(action.GetLastResult(), 0u);
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    action.SetCommand("SELECT * FROM action_people");
    // The table was just dropped, so this query must fail.
    action.Run();
    EXPECT_NE(action.GetLastResult(), 0u);
    // A failed query gives a nonzero result that also differs from kNotRun.
    EXPECT_NE(action.GetLastResult(), CBaseAction::kNotRun);
    EXPECT_EQ(action.GetLastResultAsString(), "Error");
    EXPECT_NE(ErrorLog().find("Error executing query SELECT * FROM action_people"),
              std::string::npos)
        << ErrorLog();
    EXPECT_NE(ErrorLog().find("no such table"), std::string::npos) << ErrorLog();
}

TEST_F(SqlScriptTest, TranslatedValuesHaveTheirQuotesEscaped) {
    CTask task;
    // The value has a single quote. Placed inside a quoted SQL literal, it would end the literal
    // unless it is doubled. Reading back the exact value shows that it was escaped.
    task.SetTranslationString("%WHO%", "O'Brien");
    for (const char* text :
         {"DROP TABLE IF EXISTS action_people", "CREATE TABLE action_people (name TEXT)",
          "INSERT INTO action_people VALUES ('%WHO%')"}) {
        CSQLScript action = Statement(text);
        // Each action takes its translation strings from the task set here.
        action.SetTask(&task);
        action.Run();
        ASSERT_EQ(action.GetLastResult(), 0u) << text << "\n" << ErrorLog();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"O'Brien"});
}

TEST_F(SqlScriptTest, RunsItsScriptFileAndKeepsItsFieldsThroughTheArchive) {
    testsupport::TempDir files;
    // The GO lines split the file into three batches, which run in order.
    testsupport::WriteFile(
        files.File("people.sql"),
        "DROP TABLE IF EXISTS action_people\nGO\nCREATE TABLE action_people (name TEXT)\nGO\n"
        "INSERT INTO action_people VALUES ('Ann')\n");
    CSQLScript action;
    // The password sits in braces because it contains a semicolon. GetSourceName below has to mask
    // it as a whole.
    action.SetConnectString("DSN=VeskSqlite;PWD={x;y}");
    action.SetFileName(files.File("people.sql"));
    action.SetScriptFromFile(true);
    EXPECT_EQ(action.GetDescription(), "Run SQL script file " + files.File("people.sql"));

    CArchive ar;
    ar.WriteObject(&action);
    CArchive reader(ar.Bytes());
    auto read = reader.ReadObjectAs<CSQLScript>(CBaseAction::classCBaseAction, false);
    ASSERT_NE(read, nullptr) << reader.Error();
    // AtEnd shows that reading the object used exactly the bytes that writing it produced.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read->GetConnectionString(), "DSN=VeskSqlite;PWD={x;y}");
    // GetSourceName hides the password's value, while the connection string keeps it intact.
    EXPECT_EQ(read->GetSourceName(), "DSN=VeskSqlite;PWD=***");
    EXPECT_TRUE(read->IsScriptFromFile());
    // Running the copy that was read back shows that the file name and the from-file flag both
    // survived the archive.
    read->Run();
    EXPECT_EQ(read->GetLastResult(), 0u) << ErrorLog();
    EXPECT_EQ(Names(), std::vector<std::string>{"Ann"});
}

TEST_F(SqlScriptTest, AnAbortedTaskCancelsTheRunningStatement) {
    testsupport::TempDir files;
    // The first batch shows that the script has started; the second never
    // ends on its own.
    testsupport::WriteFile(files.File("endless.sql"),
                           "CREATE TABLE action_started (n INTEGER)\nGO\n"
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                           "SELECT count(*) FROM c\n");
    CSQLScript action;
    action.SetDSN("VeskSqlite", "", "");
    action.SetFileName(files.File("endless.sql"));
    action.SetScriptFromFile(true);
    COdbcSession watcher;
    ASSERT_TRUE(watcher.Open("DSN=VeskSqlite")) << watcher.LastError();
    ASSERT_TRUE(watcher.Execute("DROP TABLE IF EXISTS action_started")) << watcher.LastError();
    // Run blocks on the endless query, so it runs on its own thread while this thread watches and
    // then aborts.
    std::thread runner([&] { action.Run(); });
    // Bounded: a script that never starts fails the test instead of hanging it.
    constexpr int kLooks = 3000;
    bool started = false;
    // The 3000 looks with 10 ms between them bound the wait to about 30 seconds plus the query
    // time.
    for (int look = 0; look < kLooks && !started; ++look) {
        OdbcTable table;
        // The query succeeds only once the first batch has created action_started.
        started = watcher.Query("SELECT count(*) FROM action_started", table);
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    action.SetAbort(1);
    runner.join();
    // Started is checked only after join. An ASSERT that returned with the thread still joinable
    // would end the process through std::terminate.
    ASSERT_TRUE(started);
    EXPECT_EQ(action.GetLastResultAsString(), "Error");
    EXPECT_NE(action.GetLastError().find("stopped on request"), std::string::npos)
        << action.GetLastError();
}
