// ODBC sessions over the SQLite driver (harness/odbc_sources): what a query
// keeps in memory is bounded, and a failure names the driver's reason.
#include "common/odbc_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/odbc_sources.h"

namespace {

struct OdbcSessionTest : ::testing::Test {
    void SetUp() override {
        // Fails at once with a named cause when the harness data source was not prepared, so a
        // missing fixture is not mistaken for a session fault.
        ASSERT_TRUE(sources.SqliteReady()) << "the vesk_odbc fixture did not run";
        ASSERT_TRUE(session.Open("DSN=VeskSqlite")) << session.LastError();
    }
    testsupport::OdbcSources sources;
    COdbcSession session;
};

}  // namespace

TEST_F(OdbcSessionTest, AResultOverTheLimitIsRefused) {
    // The recursive query yields 1000 rows, x running from 1 to 1000, each paired with a constant
    // text column.
    const std::string query =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
        "SELECT x, 'some text' FROM c";
    OdbcTable table;
    ASSERT_TRUE(session.Query(query, table)) << session.LastError();
    EXPECT_EQ(table.rows, 1000u);
    EXPECT_EQ(table.Field(999, 0), "1000");
    // bytes counts more than the text alone, so a limit of table.bytes - 1 is one the same result
    // just overshoots.
    EXPECT_GT(table.bytes, table.text.size());
    // The same query under that limit must fail, name the limit in the error and leave the table
    // empty rather than half filled.
    EXPECT_FALSE(session.Query(query, table, table.bytes - 1));
    EXPECT_NE(session.LastError().find("the most a query keeps in memory"), std::string::npos)
        << session.LastError();
    EXPECT_EQ(table.rows, 0u);
}

TEST_F(OdbcSessionTest, FailuresCarryTheDriversStateAndMessage) {
    EXPECT_FALSE(session.Execute("SELEKT 1"));
    EXPECT_NE(session.LastError().find("syntax error"), std::string::npos) << session.LastError();
    // The message must start with the five-character ODBC state followed by ': ', ahead of the
    // driver's own words.
    EXPECT_EQ(session.LastError().find(": "), 5u) << session.LastError();
    COdbcSession closed;
    // A session that was never opened reports a fixed message.
    EXPECT_FALSE(closed.Execute("SELECT 1"));
    EXPECT_EQ(closed.LastError(), "no open connection");
}

TEST(OdbcSessionLogin, ASilentServerEndsAtTheLoginTimeOut) {
    testsupport::OdbcSources sources;
    if (!sources.PostgresReady()) GTEST_SKIP() << "no PostgreSQL driver";
    // A loopback listener that accepts and never says a word.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // A login time-out of 1 keeps the wait short; Open must end in failure with a reason instead
    // of hanging.
    COdbcSession session(1);
    EXPECT_FALSE(session.Open("Driver=VeskPostgreSQL;Servername=127.0.0.1;Port=" +
                              std::to_string(ntohs(address.sin_port)) +
                              ";Database=vesk;UID=vesk;PWD=x;SSLmode=disable"));
    EXPECT_FALSE(session.LastError().empty());
    close(listener);
}
