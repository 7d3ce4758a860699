/*
 * Points the ODBC system and user ini variables into a prepared state directory for the object's
 * lifetime, reports which databases were set up there, and builds the Postgres source with the
 * password stored there, or an empty one.
 */
#include "support/odbc_sources.h"

namespace testsupport {

OdbcSources::OdbcSources()
    : m_state(VESK_ODBC_STATE),
      m_system("ODBCSYSINI", m_state),
      m_user("ODBCINI", m_state + "/odbc.ini") {}

bool OdbcSources::SqliteReady() const {
    return FileExists(m_state + "/odbc.ini") && FileExists(m_state + "/sqlite.db");
}

bool OdbcSources::PostgresReady() const {
    return FileExists(m_state + "/postgres");
}

OdbcSource OdbcSources::Postgres() const {
    const std::string passwordFile = m_state + "/pg_password";
    return {"Postgres", "VeskPostgres", "vesk",
            FileExists(passwordFile) ? ReadFile(passwordFile) : ""};
}

}  // namespace testsupport
