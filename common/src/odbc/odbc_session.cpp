/*
 * Implements COdbcSession over the process-wide driver manager. Open makes an environment and a
 * connection handle, then connects with the caller's connection string. Query runs one statement
 * on a handle that lives only for that call. Handles owns the environment, the connection and the
 * connected flag, and releases them when the session is destroyed. Query executes under an
 * OdbcCancelWatch tied to the session's cancel check. When a byte limit is given it hands the
 * first result to OdbcResultReader, then steps through any further results. Every failure records
 * its reason through Fail and returns false.
 */
#include "common/odbc_session.h"

#include "odbc_cancel_watch.h"
#include "odbc_diagnostics.h"
#include "odbc_library.h"
#include "odbc_result_reader.h"
#include "platform/stop_request.h"

namespace {

constexpr SQLSMALLINT kCompletedStringBytes = 1024;
constexpr const char* kStopped = "stopped on request";

// A number as the pointer that SQLSetEnvAttr and SQLSetConnectAttr take.
SQLPOINTER NumberAttribute(SQLULEN value) {
    // ODBC passes integer attribute values in the pointer argument itself, so the number is cast
    // rather than pointed to.
    return reinterpret_cast<SQLPOINTER>(value);
}

}  // namespace

struct COdbcSession::Handles {
    // Every session, and its destructor, calls through the one process-wide OdbcLibrary.
    const OdbcLibrary& odbc = Odbc();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;

    // Disconnect comes before freeing the connection, and the connection is freed before its
    // environment, the child-before-parent order ODBC expects.
    ~Handles() {
        if (connected) odbc.disconnect(dbc);
        if (dbc != SQL_NULL_HDBC) odbc.freeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) odbc.freeHandle(SQL_HANDLE_ENV, env);
    }
};

// A statement handle for one call, freed with it.
class OdbcStatement {
  public:
    OdbcStatement(const OdbcLibrary& odbc, SQLHDBC dbc) : m_odbc(odbc) {
        // On failure the handle is reset to null, so the destructor skips the free and Query can
        // detect it through Get().
        if (!SQL_SUCCEEDED(odbc.allocHandle(SQL_HANDLE_STMT, dbc, &m_handle)))
            m_handle = SQL_NULL_HSTMT;
    }
    ~OdbcStatement() {
        if (m_handle != SQL_NULL_HSTMT) m_odbc.freeHandle(SQL_HANDLE_STMT, m_handle);
    }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    SQLHSTMT Get() const { return m_handle; }

  private:
    const OdbcLibrary& m_odbc;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

COdbcSession::COdbcSession(unsigned loginTimeoutSeconds)
    : m_handles(std::make_unique<Handles>()), m_loginTimeoutSeconds(loginTimeoutSeconds) {}

COdbcSession::~COdbcSession() = default;

bool COdbcSession::Fail(const std::string& reason) {
    m_lastError = reason;
    return false;
}

bool COdbcSession::IsOpen() const {
    return m_handles->connected;
}

bool COdbcSession::Open(const std::string& connectString) {
    Handles& h = *m_handles;
    // m_missing is refreshed on every Open and is true only when the driver manager is absent or
    // lacks a function a session needs.
    m_missing = !h.odbc.Usable();
    if (m_missing) return Fail(h.odbc.problem);
    if (platform::StopRequested()) return Fail(kStopped);
    // Any earlier Open that got as far as making the environment, whether it succeeded or not,
    // makes this call fail.
    if (h.env != SQL_NULL_HENV) return Fail("the session is already open");
    if (!SQL_SUCCEEDED(h.odbc.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env)))
        return Fail("the ODBC environment cannot be made");
    // The ODBC version is set on the environment before any connection handle is made from it.
    h.odbc.setEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, NumberAttribute(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(h.odbc.allocHandle(SQL_HANDLE_DBC, h.env, &h.dbc)))
        return Fail(OdbcDiagnostics(h.odbc, SQL_HANDLE_ENV, h.env, "no ODBC connection handle"));
    // Both bound the connect; the second also every later request that is
    // not a statement's own work.
    h.odbc.setConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT, NumberAttribute(m_loginTimeoutSeconds), 0);
    h.odbc.setConnectAttr(h.dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                          NumberAttribute(m_loginTimeoutSeconds), 0);
    // The string is copied so the driver receives a writable buffer. The copy is filled with zero
    // bytes right after the call, so a password it may hold does not stay in this buffer.
    std::string text = connectString;
    SQLCHAR completed[kCompletedStringBytes] = {};
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = h.odbc.driverConnect(
        h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(SQL_NTS),
        completed, kCompletedStringBytes, &completedLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    if (!SQL_SUCCEEDED(rc))
        return Fail(OdbcDiagnostics(h.odbc, SQL_HANDLE_DBC, h.dbc, "the driver refused"));
    // connected is set only after a successful connect, so the destructor calls disconnect only
    // then.
    h.connected = true;
    return true;
}

bool COdbcSession::Execute(const std::string& statement) {
    OdbcTable ignored;
    // A limit of 0 skips reading rows, so the statement runs and any results are stepped over.
    return Query(statement, ignored, 0);
}

bool COdbcSession::Query(const std::string& query, OdbcTable& table, std::size_t maxBytes) {
    Handles& h = *m_handles;
    // The table is cleared first, so it is empty on every failure path.
    table = OdbcTable{};
    if (!h.connected) return Fail("no open connection");
    OdbcStatement statement(h.odbc, h.dbc);
    if (statement.Get() == SQL_NULL_HSTMT)
        return Fail(OdbcDiagnostics(h.odbc, SQL_HANDLE_DBC, h.dbc, "no ODBC statement handle"));
    std::string text = query;
    // The watch is built before execDirect and lives until Query returns, covering execution,
    // reading and the trailing results.
    OdbcCancelWatch watch(h.odbc, statement.Get(), m_cancelCheck);
    const SQLRETURN rc = h.odbc.execDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                           static_cast<SQLINTEGER>(text.size()));
    // A cancel takes precedence over the return code, so a stopped statement reports kStopped
    // rather than its diagnostics.
    if (watch.Cancelled()) return Fail(kStopped);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        return Fail(
            OdbcDiagnostics(h.odbc, SQL_HANDLE_STMT, statement.Get(), "the statement failed"));
    // SQL_NO_DATA from execution, for example a searched update that matched no rows, is success
    // with nothing to read.
    if (rc == SQL_NO_DATA) return true;
    // A statement run for its effect keeps no rows; a query keeps its first
    // result and reads past the rest.
    if (maxBytes > 0) {
        OdbcResultReader reader(h.odbc, statement.Get(), maxBytes);
        if (!reader.Read(table, [&watch] { return watch.Cancelled(); })) {
            table = OdbcTable{};  // no partial result
            // The watch is asked again because a cancel makes the reader fail with its own reason;
            // kStopped wins in that case.
            return Fail(watch.Cancelled() ? kStopped : reader.Problem());
        }
    }
    for (;;) {
        // Each call discards the current result and moves to the next one. An error in a later
        // statement of a multi-statement text surfaces here.
        const SQLRETURN more = h.odbc.moreResults(statement.Get());
        if (more == SQL_NO_DATA) return true;
        if (watch.Cancelled()) return Fail(kStopped);
        if (!SQL_SUCCEEDED(more))
            return Fail(
                OdbcDiagnostics(h.odbc, SQL_HANDLE_STMT, statement.Get(), "the statement failed"));
    }
}
