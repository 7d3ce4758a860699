#pragma once
// The private ODBC data sources that the CTest fixture vesk_odbc starts
// (tests/harness/odbc_sources): the SQLite driver on a file, and PostgreSQL
// on loopback. The constructor points unixODBC at them; it must run before
// the process's first ODBC call, since the driver manager reads the
// configuration's place once.
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

struct OdbcSource {
    std::string label;  // names the test case
    std::string dsn;
    std::string user;
    std::string password;
};

class OdbcSources {
  public:
    OdbcSources();
    bool SqliteReady() const;
    bool PostgresReady() const;
    OdbcSource Sqlite() const { return {"Sqlite", "VeskSqlite", "", ""}; }
    OdbcSource Postgres() const;
    const std::string& StateDir() const { return m_state; }

  private:
    std::string m_state;
    ScopedEnv m_system;
    ScopedEnv m_user;
};

}  // namespace testsupport
