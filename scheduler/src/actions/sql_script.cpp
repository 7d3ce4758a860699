/*
 * Runs SQL over ODBC as a scheduled action, either the command text kept in the action or a script
 * file split into batches. Both paths open a COdbcSession, run the translated text and end in
 * Finish. Finish stores a raw success or failure code, which GetLastResult turns into 0, kFailed
 * or kNotRun. The connection is given either as DSN, user and password or as a whole connect
 * string, and each setter clears the other form. Failures are logged as two lines and kept as one
 * text in m_strLastError.
 */
#include "scheduler/actions/sql_script.h"

#include "common/odbc_connect_string.h"
#include "common/odbc_session.h"
#include "common/sql_batches.h"
#include "platform/atomic_file.h"

VESK_IMPLEMENT_SERIAL(CSQLScript, CBaseAction, 2);

namespace {

// A statement in the error log is cut here: a script's batch can be long.
constexpr std::size_t kLoggedStatementChars = 1000;

}  // namespace

// Example: a 1500-character batch is logged as its first 1000 characters followed by "...", 1003
// characters in all.
std::string CSQLScript::StatementForLog(const std::string& statement) {
    if (statement.size() <= kLoggedStatementChars) return statement;
    return statement.substr(0, kLoggedStatementChars) + "...";
}

void CSQLScript::Report(const std::string& step, const std::string& reason) {
    LogError(step);
    LogError(reason);
    m_strLastError = step + ": " + reason;
}

CSQLScript::CSQLScript(const CSQLScript& other) : CBaseAction(other) {
    CopyFields(other);
}

CSQLScript& CSQLScript::operator=(const CSQLScript& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

// Copies the seven configured fields; nothing a run sets is among them.
void CSQLScript::CopyFields(const CSQLScript& other) {
    m_strFileName = other.m_strFileName;
    m_strCommand = other.m_strCommand;
    m_strDSN = other.m_strDSN;
    m_bScriptFromFile = other.m_bScriptFromFile;
    m_strUser = other.m_strUser;
    m_strPassword = other.m_strPassword;
    m_strConnectString = other.m_strConnectString;
}

std::string CSQLScript::GetDescription() const {
    return m_bScriptFromFile ? "Run SQL script file " + m_strFileName : "Run SQL command";
}

std::uint32_t CSQLScript::GetLastResult() const {
    // Only kRawSuccess counts as success; any other stored value except kNotRun reads as kFailed.
    if (m_dwResult == kRawSuccess) return 0;
    return m_dwResult == kNotRun ? kNotRun : kFailed;
}

std::string CSQLScript::GetLastResultAsString() const {
    if (m_dwResult == kRawSuccess) return "Success";
    return m_dwResult == kNotRun ? "None" : "Error";
}

void CSQLScript::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(2);
    ar.String(m_strFileName);
    ar.String(m_strCommand);
    ar.String(m_strDSN);
    ar.Int(m_bScriptFromFile);
    ar.String(m_strUser);
    ar.String(m_strPassword);
    // Archives of schema 1 have no connect string, so the field keeps its value and the DSN fields
    // describe the source.
    if (ar.GetObjectSchema(classCSQLScript) > 1) ar.String(m_strConnectString);
}

void CSQLScript::SetDSN(const std::string& dsn, const std::string& user,
                        const std::string& password) {
    m_strDSN = dsn;
    m_strUser = user;
    m_strPassword = password;
    m_strConnectString.clear();
}

void CSQLScript::SetConnectString(const std::string& text) {
    m_strDSN.clear();
    m_strUser.clear();
    m_strPassword.clear();
    m_strConnectString = text;
}

std::string CSQLScript::GetConnectionString() const {
    // A non-empty connect string wins over the DSN fields.
    if (!m_strConnectString.empty()) return TranslateString(m_strConnectString, false);
    return BuildDsnConnectString(TranslateString(m_strDSN, false),
                                 TranslateString(m_strUser, false),
                                 TranslateString(m_strPassword, false));
}

std::string CSQLScript::GetSourceName() const {
    // Used in log lines: passwords in a connect string are masked, and the DSN form names only the
    // DSN, never the user or password.
    if (!m_strConnectString.empty())
        return MaskConnectStringPasswords(TranslateString(m_strConnectString, false));
    return TranslateString(m_strDSN, false);
}

bool CSQLScript::Finish(bool ok) {
    // Only success clears the previous error; a failure keeps the text that Report just stored.
    if (ok) m_strLastError.clear();
    m_dwResult = ok ? kRawSuccess : kRawFailure;
    return ok;
}

bool CSQLScript::OpenSession(COdbcSession& session) {
    // An aborted task cancels its running statement.
    session.SetCancelCheck([this] { return IsAbort() != 0; });
    const bool opened = session.Open(GetConnectionString());
    // Whether the driver manager is missing is recorded on success and on failure alike.
    m_bDriverMissing = session.DriverManagerMissing();
    if (opened) return true;
    Report("Failed to open connection to " + GetSourceName(), session.LastError());
    return false;
}

bool CSQLScript::RunBatch(COdbcSession& session, const std::string& batch) {
    if (session.Execute(batch)) return true;
    Report("Error executing query " + StatementForLog(batch), session.LastError());
    return false;
}

bool CSQLScript::ExecuteSQL(const char* statement) {
    m_bRunning = true;
    COdbcSession session;
    // && skips the statement when the connection fails; a null statement runs as empty text.
    const bool ok = OpenSession(session) &&
                    RunBatch(session, TranslateString(statement ? statement : "", true));
    m_bRunning = false;
    return Finish(ok);
}

bool CSQLScript::ExecuteSQLScript(const char* file) {
    m_bRunning = true;
    const std::string path = TranslateString(file ? file : "", false);
    std::string script;
    const int error = platform::ReadWholeFile(path, script);
    // A file that cannot be read fails before any connection is opened.
    bool ok = error == 0;
    if (!ok) Report("Cannot read the SQL script " + path, platform::DescribeFileError(error));
    COdbcSession session;
    if (ok) ok = OpenSession(session);
    // Batches run in order on one session, and the loop stops at the first that fails; batches
    // before it are not undone here. A script with no batches succeeds once the connection opens.
    if (ok)
        for (const std::string& batch : SplitSqlBatches(TranslateString(script, true)))
            if (!(ok = RunBatch(session, batch))) break;
    m_bRunning = false;
    return Finish(ok);
}

void CSQLScript::Run() {
    // m_bScriptFromFile picks the source; the result of either call is already kept by Finish.
    if (m_bScriptFromFile)
        ExecuteSQLScript(m_strFileName.c_str());
    else
        ExecuteSQL(m_strCommand.c_str());
}
