// SQL script batches and ODBC connection strings.
#include <gtest/gtest.h>

#include "common/odbc_connect_string.h"
#include "common/sql_batches.h"

namespace {

using Batches = std::vector<std::string>;

}  // namespace

TEST(SqlBatches, SplitAtGoLines) {
    const struct {
        const char* script;
        Batches batches;
    } cases[] = {
        {"", {}},
        {"SELECT 1", {"SELECT 1"}},
        // Lines of a batch are joined with CR LF, whatever ended them.
        {"SELECT\n1\r\nFROM\rt", {"SELECT\r\n1\r\nFROM\r\nt"}},
        {"A\nGO\nB\ngo\nC", {"A", "B", "C"}},
        {"A\n  Go\t\nB\n", {"A", "B"}},
        // The rest after the last GO is the last batch; blank batches are left out.
        {"GO\nA\nGO\n\n  \nGO\nGO\n", {"A"}},
        // GO only as a line of its own.
        {"GOTO\nSELECT 'GO'\nGO;\n", {"GOTO\r\nSELECT 'GO'\r\nGO;"}},
        // A long line stays whole.
        {"INSERT INTO t VALUES ('"
         "xxxxxxxxxx"
         "')",
         {"INSERT INTO t VALUES ('xxxxxxxxxx')"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitSqlBatches(c.script), c.batches) << c.script;
    const std::string longLine(100000, 'x');
    EXPECT_EQ(SplitSqlBatches(longLine + "\nGO\n"), Batches{longLine});
}

TEST(OdbcConnectString, ValuesThatNeedBracesGetThem) {
    const struct {
        const char* dsn;
        const char* user;
        const char* password;
        const char* expected;
    } cases[] = {
        {"Books", "", "", "DSN=Books"},
        {"Books", "ann", "", "DSN=Books;UID=ann"},
        {"Books", "", "pw", "DSN=Books;PWD=pw"},
        {"My Books", "ann", "pw", "DSN={My Books};UID=ann;PWD=pw"},
        // Neither the user nor the password can add a key or end the string.
        {"Books", "ann;PWD=x", "a;b", "DSN=Books;UID={ann;PWD=x};PWD={a;b}"},
        {"Books", "ann", "p{w}d", "DSN=Books;UID=ann;PWD={p{w}}d}"},
        {"Books", "ann", "}", "DSN=Books;UID=ann;PWD={}}}"},
        {"Books", "ann", "a=b", "DSN=Books;UID=ann;PWD=a=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildDsnConnectString(c.dsn, c.user, c.password), c.expected) << c.expected;
}

TEST(OdbcConnectString, PasswordsAreMaskedForLogs) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"DSN=Books;UID=ann;PWD=secret", "DSN=Books;UID=ann;PWD=***"},
        {"Driver={SQLite3};Database=/tmp/a.db", "Driver={SQLite3};Database=/tmp/a.db"},
        {"pwd={a;b}}c};UID=x", "pwd=***;UID=x"},
        {" Password =x;UID={PWD=y}", " Password =***;UID={PWD=y}"},
        {"PWD={unterminated;UID=x", "PWD=***"},
        {"PWD", "PWD"},
        {";;PWD=;", ";;PWD=***;"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskConnectStringPasswords(c.text), c.masked) << c.text;
}
