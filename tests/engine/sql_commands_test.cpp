// The SQL commands as macro lines against real data sources: the SQLite
// ODBC driver on a file and a PostgreSQL cluster on loopback, both through
// unixODBC with a private configuration (harness/odbc_sources).
#include <atomic>
#include <thread>

#include "common/odbc_connect_string.h"
#include "common/odbc_session.h"
#include "platform/stop_request.h"
#include "support/odbc_sources.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::OdbcSource;
using testsupport::ReadFile;

// Set before anything touches ODBC, for the whole test program.
const testsupport::OdbcSources& Sources() {
    // A function-local static, built on the first call and kept until the program ends, so every
    // test and both drivers share one set of data sources.
    static const testsupport::OdbcSources sources;
    return sources;
}

// Parameterised by driver name, "Sqlite" or "Postgres": each TEST_P runs once per driver.
class SqlCommands : public ValueCommands, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        ValueCommands::SetUp();
        // PostgreSQL may be absent and is skipped, but the SQLite source is required, so a missing
        // one fails instead of skipping.
        if (GetParam() == "Postgres" && !Sources().PostgresReady())
            GTEST_SKIP() << "no PostgreSQL cluster (harness/odbc_sources prints why)";
        ASSERT_TRUE(Sources().SqliteReady()) << "the vesk_odbc fixture did not run";
        m_source = GetParam() == "Postgres" ? Sources().Postgres() : Sources().Sqlite();
        // Every test starts with the macro connected to its own source by UseDSN.
        ASSERT_TRUE(Run(UseSource())) << ErrorLog();
    }

    std::string UseSource() const {
        // The DSN goes in bare; the user and the password are quoted.
        return "UseDSN(" + m_source.dsn + ",\"" + m_source.user + "\",\"" + m_source.password +
               "\")";
    }
    std::string ErrorLog() const {
        // error.log exists only once something has been logged; it reads as empty before that, so
        // find() returns npos.
        return testsupport::FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    std::string CommonLog() const {
        const std::string path = File("common-error.log");
        return testsupport::FileExists(path) ? ReadFile(path) : "";
    }
    void Exec(const std::string& statement) {
        // A failing ASSERT here returns from Exec only; the calling test goes on.
        ASSERT_TRUE(Run("ExecuteSQL(\"" + statement + "\")")) << statement << "\n" << ErrorLog();
    }
    // The table afresh, for this test only (the data sources live for the
    // whole run).
    void FreshTable(const std::string& name, const std::string& columns) {
        // The sources outlive each test, so a table left by an earlier test or driver is dropped
        // first.
        Exec("DROP TABLE IF EXISTS " + name);
        Exec("CREATE TABLE " + name + " (" + columns + ")");
    }
    // The current row's fields 0..columns-1 as "a|b|c".
    std::string CurrentRow(int columns) {
        std::string row;
        for (int i = 0; i < columns; ++i) {
            // A failed read turns the whole row into "<no field>", so the comparison fails and
            // shows the value.
            if (!Run("GetRecordsetField(" + std::to_string(i) + ", %F)")) return "<no field>";
            // The fields are joined with '|' and nothing before the first: three fields read as
            // "42|1234.57|2.50".
            row += (i ? "|" : "") + Var("%F");
        }
        return row;
    }
    std::vector<std::string> AllRows(const std::string& query) {
        std::vector<std::string> rows;
        // A failed query gives a one-element marker vector that matches no expected rows.
        if (!Run("ExecuteSQLQuery(\"" + query + "\", %R, %C)")) return {"<query failed>"};
        const int columns = std::stoi(Var("%C"));
        // Reads %R rows and moves after each one, so the last MoveNextRow goes past the end; its
        // FALSE answer is ignored.
        for (int n = std::stoi(Var("%R")); n > 0; --n) {
            rows.push_back(CurrentRow(columns));
            Run("MoveNextRow()");
        }
        return rows;
    }

    OdbcSource m_source;
};

// The lambda names each instance after its parameter, so results show up as .../Sqlite and
// .../Postgres.
INSTANTIATE_TEST_SUITE_P(Drivers, SqlCommands, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace

TEST_P(SqlCommands, CreateInsertAndQuery) {
    FreshTable("people", "id INTEGER, name VARCHAR(40), note VARCHAR(40)");
    Exec("INSERT INTO people VALUES (1, 'Ann', 'first')");
    Exec("INSERT INTO people VALUES (2, 'Grüße ✓', NULL)");
    ASSERT_TRUE(Run("ExecuteSQLQuery(\"SELECT id, name, note FROM people ORDER BY id\", %R, %C)"))
        << ErrorLog();
    // %R holds the number of rows and %C the number of columns; the cursor starts on the first
    // row.
    EXPECT_EQ(Var("%R"), "2");
    EXPECT_EQ(Var("%C"), "3");
    RunCases({}, {
                     {"GetRecordsetField(1, %V, %N)", 1, "%V", "Ann"},
                     {"GetRecordsetField(1, %V, %N)", 1, "%N", "name"},
                     {"GetRecordsetField(0, %V)", 1, "%V", "1"},
                 });
    ASSERT_TRUE(Run("MoveNextRow()"));
    // Unicode text survives both ways; NULL reads as empty text.
    RunCases({}, {
                     {"GetRecordsetField(1, %V)", 1, "%V", "Grüße ✓"},
                     {"GetRecordsetField(2, %V, %N)", 1, "%V", ""},
                     {"GetRecordsetField(2, %V, %N)", 1, "%N", "note"},
                 });
    // Past the last row: FALSE, and no field to read.
    EXPECT_EQ(Run("MoveNextRow()"), 0);
    // A second move past the end still answers FALSE.
    EXPECT_EQ(Run("MoveNextRow()"), 0);
    // With no current row, a field read fails; that failure is logged under the code checked
    // below.
    EXPECT_EQ(Run("GetRecordsetField(0, %V)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("FCOM Error reading recordset 0x800A0BCD"), std::string::npos)
        << ErrorLog();
    EXPECT_TRUE(Run("EndSQLQuery()"));
    // After EndSQLQuery no recordset is left, so reads fail.
    EXPECT_EQ(Run("GetRecordsetField(0, %V)"), 0);
}

TEST_P(SqlCommands, ScriptRunsBatchesUntilTheFirstFailure) {
    FreshTable("steps", "n INTEGER");
    // Batches end at "GO" lines in any case; the statement of a batch may
    // span lines; the third batch fails, so the fourth never runs.
    testsupport::WriteFile(File("script.sql"),
                           "INSERT INTO steps\r\n VALUES (1)\r\ngo\r\n"
                           "INSERT INTO steps VALUES (2)\n  GO  \n"
                           "INSERT INTO no_such_table VALUES (3)\nGo\n"
                           "INSERT INTO steps VALUES (4)\n");
    // The file as a whole answers 0 because the third batch failed. Rows 1 and 2 show that the
    // first two batches stayed done, and the missing 4 shows that the fourth never ran.
    EXPECT_EQ(Run("ExecuteSQLFile(" + Quoted("script.sql") + ")"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_EQ(AllRows("SELECT n FROM steps ORDER BY n"), (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(ErrorLog().find("Error executing query INSERT INTO no_such_table"), std::string::npos)
        << ErrorLog();
    // The same failure also appears in common-error.log.
    EXPECT_NE(CommonLog().find("Error executing query INSERT INTO no_such_table"),
              std::string::npos)
        << CommonLog();

    // The rest after the last GO runs at the end.
    testsupport::WriteFile(File("tail.sql"),
                           "INSERT INTO steps VALUES (5)\nGO\nINSERT INTO steps VALUES (6)");
    // Text after the last GO runs even with no closing GO or final newline.
    ASSERT_TRUE(Run("ExecuteSQLFile(" + Quoted("tail.sql") + ")")) << ErrorLog();
    EXPECT_EQ(AllRows("SELECT n FROM steps WHERE n > 4 ORDER BY n"),
              (std::vector<std::string>{"5", "6"}));

    // A query file is one query, whatever its lines.
    testsupport::WriteFile(File("query.sql"),
                           "SELECT n, n * 10 AS tenfold\nFROM steps\nWHERE n > 4");
    // The three lines are read as one query: 2 rows (5 and 6) and 2 columns, and the alias names
    // the second column.
    ASSERT_TRUE(Run("ExecuteSQLQueryFile(" + Quoted("query.sql") + ", %R, %C)")) << ErrorLog();
    EXPECT_EQ(Var("%R"), "2");
    EXPECT_EQ(Var("%C"), "2");
    ASSERT_TRUE(Run("GetRecordsetField(1, %V, %N)"));
    EXPECT_EQ(Var("%N"), "tenfold");
}

TEST_P(SqlCommands, TenMegabyteFieldAndLongScriptLine) {
    FreshTable("big", "body TEXT");
    std::string body;
    // 10 << 20 is 10485760 bytes; the loop stops at the first size at or past it.
    constexpr std::size_t kFieldBytes = std::size_t{10} << 20;
    for (std::size_t i = 0; body.size() < kFieldBytes; ++i)
        body += std::to_string(i % 1000003) + (i % 7 == 0 ? "ü" : ",");
    // One line of a script: lines are never cut.
    testsupport::WriteFile(File("big.sql"), "INSERT INTO big VALUES ('" + body + "')\n");
    ASSERT_TRUE(Run("ExecuteSQLFile(" + Quoted("big.sql") + ")")) << ErrorLog();
    ASSERT_TRUE(Run("ExecuteSQLQuery(\"SELECT body FROM big\", %R, %C)")) << ErrorLog();
    ASSERT_TRUE(Run("GetRecordsetField(0, %V)"));
    const std::string read = Var("%V");
    // The sizes are compared first, so a mismatch gives a short message; the content check uses ==
    // so that 10 MB is never printed.
    EXPECT_EQ(read.size(), body.size());
    EXPECT_TRUE(read == body);
}

TEST_P(SqlCommands, DecimalsFollowTheDecimalMask) {
    FreshTable("amounts", "whole INTEGER, price NUMERIC(10,4), ratio DOUBLE PRECISION");
    Exec("INSERT INTO amounts VALUES (42, 1234.5678, 2.5)");
    ASSERT_TRUE(Run("ExecuteSQLQuery(\"SELECT whole, price, ratio FROM amounts\", %R, %C)"))
        << ErrorLog();
    // With the default mask, decimals read with two places (1234.5678 as 1234.57, 2.5 as 2.50),
    // while the integer stays as it is.
    EXPECT_EQ(CurrentRow(3), "42|1234.57|2.50");
    COVEngine::SetDecimalMask("%.3f");
    // The same row read again after SetDecimalMask shows three places, so the mask is applied when
    // a field is read, not when the query runs.
    EXPECT_EQ(CurrentRow(3), "42|1234.568|2.500");
}

TEST_P(SqlCommands, FailuresAnswerFalseWithTheReasonLogged) {
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"ExecuteSQL(\"SELECT * FROM no_such_table\")",
         "Error executing query SELECT * FROM no_such_table"},
        {"ExecuteSQLQuery(\"SELEKT 1\", %R, %C)", "Error executing query SELEKT 1"},
        {"ExecuteSQLFile(\"/nonexistent/script.sql\")",
         "Cannot read the SQL script /nonexistent/script.sql"},
        {"ExecuteSQLQueryFile(\"/nonexistent/query.sql\", %R, %C)", "/nonexistent/query.sql"},
        {"MoveNextRow()", "no query is open"},
        {"GetRecordsetField(0, %V)", "FCOM Error reading recordset 0x800A0BCD"},
    };
    for (const auto& c : cases) {
        // Each line answers 0 without putting the macro in error. MoveNextRow and
        // GetRecordsetField run after a failed query, so no recordset is open.
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(m_macro.IsOk()) << c.line;
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.line << "\n" << ErrorLog();
    }
    // EndSQLQuery answers TRUE even with no query open.
    EXPECT_TRUE(Run("EndSQLQuery()"));
    ASSERT_TRUE(Run("ExecuteSQLQuery(\"SELECT 1 AS one\", %R, %C)")) << ErrorLog();
    // The result has a single column, index 0, so both 1 and -1 fall outside it.
    for (const char* outside : {"GetRecordsetField(1, %V)", "GetRecordsetField(-1, %V)"})
        EXPECT_EQ(Run(outside), 0) << outside;
    EXPECT_NE(ErrorLog().find("FCOM Error reading recordset 0x800A0CC1"), std::string::npos);
}

TEST_P(SqlCommands, ConnectionFailuresNameTheSourceButNeverThePassword) {
    // The password holds braces and a ';', the characters that connect-string escaping must
    // handle.
    const std::string secret = "s3cr{et};x";
    const struct {
        std::string use;
        const char* logged;
    } cases[] = {
        {"UseDSN(NoSuchSource, someone, \"" + secret + "\")",
         "Failed to open connection to NoSuchSource"},
        {"UseConnectString(\"DSN=NoSuchSource;UID=someone;PWD={" + std::string("s3cr{et}};x") +
             "}\")",
         "Failed to open connection to DSN=NoSuchSource;UID=someone;PWD=***"},
    };
    for (const auto& c : cases) {
        // Choosing a source that does not exist still answers TRUE; the failure only shows on the
        // first statement.
        ASSERT_TRUE(Run(c.use)) << c.use;
        EXPECT_EQ(Run("ExecuteSQL(\"SELECT 1\")"), 0) << c.use;
        EXPECT_EQ(Run("ExecuteSQLQuery(\"SELECT 1\", %R, %C)"), 0) << c.use;
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.use << "\n" << ErrorLog();
    }
    // Neither log holds any part of the password, raw or escaped.
    EXPECT_EQ(ErrorLog().find("s3cr"), std::string::npos) << ErrorLog();
    EXPECT_EQ(CommonLog().find("s3cr"), std::string::npos) << CommonLog();
}

TEST_P(SqlCommands, ConnectStringAndPasswordsWithBraces) {
    // The PostgreSQL password holds ';', braces and a blank: it reaches the
    // server whole only when escaped.
    ASSERT_TRUE(Run("ExecuteSQLQuery(\"SELECT 7\", %R, %C)")) << ErrorLog();
    // The SQLite source has no password, so only the first query runs for it.
    if (m_source.password.empty()) return;
    // A wrong password for the user vesk makes the next statement fail.
    ASSERT_TRUE(Run("UseDSN(" + m_source.dsn + ",vesk,wrong)"));
    EXPECT_EQ(Run("ExecuteSQL(\"SELECT 1\")"), 0);
    std::string braced = "{";
    // Each '}' is doubled and the whole password wrapped in braces: "a}b" becomes "{a}}b}".
    for (char c : m_source.password) braced += c == '}' ? std::string("}}") : std::string(1, c);
    braced += "}";
    ASSERT_TRUE(Run("UseConnectString(\"DSN=" + m_source.dsn + ";UID=vesk;PWD=" + braced + "\")"));
    EXPECT_TRUE(Run("ExecuteSQL(\"SELECT 1\")")) << ErrorLog();
}

TEST_P(SqlCommands, AStopRequestCancelsARunningStatement) {
    FreshTable("started", "n INTEGER");
    // The first batch shows that the script has started; the second never
    // ends on its own.
    const std::string endless =
        GetParam() == "Postgres"
            ? "SELECT pg_sleep(3600)"
            : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
              "SELECT count(*) FROM c";
    testsupport::WriteFile(File("endless.sql"),
                           "INSERT INTO started VALUES (1)\nGO\n" + endless + "\n");
    // -1 until the runner thread stores the answer of ExecuteSQLFile.
    std::atomic<int> result{-1};
    std::thread runner([&] { result = Run("ExecuteSQLFile(" + Quoted("endless.sql") + ")"); });
    // A second connection of its own, because the macro's connection is busy in the runner thread.
    COdbcSession watcher;
    ASSERT_TRUE(watcher.Open(BuildDsnConnectString(m_source.dsn, m_source.user, m_source.password)))
        << watcher.LastError();
    // Bounded: a script that never starts fails the test instead of hanging it.
    constexpr int kLooks = 3000;
    bool started = false;
    for (int look = 0; look < kLooks && !started; ++look) {
        OdbcTable table;
        ASSERT_TRUE(watcher.Query("SELECT count(*) FROM started", table)) << watcher.LastError();
        // The first batch has committed once the watcher counts exactly one row.
        started = table.rows == 1 && table.Field(0, 0) == "1";
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The stop is requested even if the start was never seen, so the runner ends and join returns.
    platform::RequestStop();
    runner.join();
    platform::ClearStopRequest();
    // Checked only after join, so this assertion never leaves the runner thread unjoined.
    ASSERT_TRUE(started);
    EXPECT_EQ(result.load(), 0);
    EXPECT_NE(ErrorLog().find("stopped on request"), std::string::npos) << ErrorLog();
}
