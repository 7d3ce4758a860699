#pragma once
// CSQLScript: runs one SQL statement, or a script file in batches, against
// an ODBC data source. The connection is ConnectString when it is set, else
// the DSN with the user and password (escaped, see odbc_connect_string.h).
// The first failing batch stops the script; the driver's reason goes to the
// error log. The password never appears in a log or a result text.
#include <atomic>
#include <cstdint>

#include "scheduler/actions/base_action.h"

class COdbcSession;

class CSQLScript : public CBaseAction {
    VESK_DECLARE_SERIAL(CSQLScript)
  public:
    // The raw result: 1 on success, 0 on a failure, kNotRun before a run.
    static constexpr std::uint32_t kRawSuccess = 1;
    static constexpr std::uint32_t kRawFailure = 0;
    // What GetLastResult gives for a failure.
    static constexpr std::uint32_t kFailed = 1;

    CSQLScript() = default;
    ~CSQLScript() override = default;
    CSQLScript(const CSQLScript& other);
    CSQLScript& operator=(const CSQLScript& other);

    std::string GetTypeAsString() const override { return "SQL Script"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CSQLScript>(*this);
    }
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;
    int IsRunning() const override { return m_bRunning.load() ? 1 : 0; }

    // Sets the DSN, user and password, and clears the connection string.
    void SetDSN(const std::string& dsn, const std::string& user, const std::string& password);
    // Sets the connection string, and clears the DSN, user and password.
    void SetConnectString(const std::string& text);
    void SetCommand(const std::string& text) { m_strCommand = text; }
    void SetFileName(const std::string& path) { m_strFileName = path; }
    void SetScriptFromFile(bool fromFile) { m_bScriptFromFile = fromFile ? 1 : 0; }
    const std::string& GetDSN() const { return m_strDSN; }
    const std::string& GetUser() const { return m_strUser; }
    const std::string& GetCommand() const { return m_strCommand; }
    const std::string& GetFileName() const { return m_strFileName; }
    bool IsScriptFromFile() const { return m_bScriptFromFile != 0; }

    // Runs one statement (translated, quotes escaped); true on success.
    bool ExecuteSQL(const char* statement);
    // Runs the script file (translated) batch by batch; true when all ran.
    bool ExecuteSQLScript(const char* file);
    // The connection string that Run uses (translated).
    std::string GetConnectionString() const;
    // What the log names the data source by: the DSN, or the connection
    // string with its passwords masked.
    std::string GetSourceName() const;
    // Why the last run failed, for the caller's own log: the failing step
    // and the driver's reason.
    const std::string& GetLastError() const { return m_strLastError; }
    // True when the last run failed because ODBC is not installed here.
    bool DriverManagerMissing() const { return m_bDriverMissing; }
    // A statement as the log shows it (a long one cut).
    static std::string StatementForLog(const std::string& statement);

  private:
    void CopyFields(const CSQLScript& other);
    bool OpenSession(COdbcSession& session);
    bool RunBatch(COdbcSession& session, const std::string& batch);
    bool Finish(bool ok);
    void Report(const std::string& step, const std::string& reason);

    std::string m_strFileName;
    std::string m_strCommand;
    std::string m_strDSN;
    int m_bScriptFromFile = 0;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strConnectString;
    std::string m_strLastError;
    bool m_bDriverMissing = false;
    std::uint32_t m_dwResult = kNotRun;
    std::atomic<bool> m_bRunning{false};
};
