// Without a usable ODBC driver manager the SQL commands that connect fail
// with error 116 and say why; `ov` finds a library of that name without the
// driver manager's functions first.
#include <gtest/gtest.h>

#include "ov_process.h"

TEST(SqlWithoutOdbc, TheCommandsFailWithUnsupported) {
    const testsupport::ScopedEnv libraries("LD_LIBRARY_PATH", NO_ODBC_DIRECTORY);
    for (const char* command :
         {"ExecuteSQL(\"SELECT 1\")", "ExecuteSQLQuery(\"SELECT 1\",%R,%C)"}) {
        testsupport::OvProcess ov;
        const std::string macro = std::string("UseDSN(Books)\n") + command + "\nSetExitCode(0)\n";
        EXPECT_EQ(ov.Run(macro), 116) << command << ov.StandardError();
        EXPECT_NE(ov.StandardError().find("ODBC"), std::string::npos) << ov.StandardError();
    }
}
