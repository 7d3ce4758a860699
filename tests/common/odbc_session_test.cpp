// ODBC sessions over the SQLite driver (harness/odbc_sources): what a query
// keeps in memory is bounded, and a failure names the driver's reason.
#include "common/odbc_session.h"

#include <gtest/gtest.h>

#include "support/odbc_sources.h"

namespace {

struct OdbcSessionTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(sources.SqliteReady()) << "the vesk_odbc fixture did not run";
        ASSERT_TRUE(session.Open("DSN=VeskSqlite")) << session.LastError();
    }
    testsupport::OdbcSources sources;
    COdbcSession session;
};

}  // namespace

TEST_F(OdbcSessionTest, AResultOverTheLimitIsRefused) {
    const std::string query =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
        "SELECT x, 'some text' FROM c";
    OdbcTable table;
    ASSERT_TRUE(session.Query(query, table)) << session.LastError();
    EXPECT_EQ(table.rows, 1000u);
    EXPECT_EQ(table.Field(999, 0), "1000");
    EXPECT_GT(table.bytes, table.text.size());
    EXPECT_FALSE(session.Query(query, table, table.bytes - 1));
    EXPECT_NE(session.LastError().find("the most a query keeps in memory"), std::string::npos)
        << session.LastError();
    EXPECT_EQ(table.rows, 0u);
}

TEST_F(OdbcSessionTest, FailuresCarryTheDriversStateAndMessage) {
    EXPECT_FALSE(session.Execute("SELEKT 1"));
    EXPECT_NE(session.LastError().find("syntax error"), std::string::npos) << session.LastError();
    EXPECT_EQ(session.LastError().find(": "), 5u) << session.LastError();
    COdbcSession closed;
    EXPECT_FALSE(closed.Execute("SELECT 1"));
    EXPECT_EQ(closed.LastError(), "no open connection");
}
