// The SQL commands: UseDSN/UseConnectString choose the data source for the
// macro; ExecuteSQL and ExecuteSQLFile run statements through the scheduler's
// SQL action; ExecuteSQLQuery(File) reads a query's result into the macro's
// recordset (sql_recordset.h), walked with MoveNextRow and read with
// GetRecordsetField. Failures answer FALSE with the reason in the error log.
//
// MoveNextRow answers FALSE when it moves past the last row and when no
// query is open; reading a field then fails with "no current record".
#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "commands/sql_recordset.h"
#include "common/password_scramble.h"
#include "platform/atomic_file.h"
#include "scheduler/actions/sql_script.h"

namespace {

struct SqlState : MacroFamilyState {
    CSQLScript settings;
    SqlRecordset recordset;
};

SqlState& Sql(CommandContext& ctx) {
    return ctx.macro.FamilyState<SqlState>();
}

int Failed(const CommandContext& ctx, const std::string& error) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), error.c_str());
    return 0;
}

// Without ODBC on the machine the command is not available (error 116).
int ActionFailed(const CommandContext& ctx, const CSQLScript& action) {
    if (action.DriverManagerMissing())
        return ctx.Fail(kMacroErrorUnsupported, action.GetLastError());
    return Failed(ctx, action.GetLastError());
}

// A password scrambled here (InputPassword) is unscrambled; any other text
// is the password itself.
std::string PlainPassword(const std::string& text) {
    std::string password;
    return DecryptPassword(text, password) ? password : text;
}

int UseDSN(CommandContext& ctx) {
    Sql(ctx).settings.SetDSN(ctx.Param(1), ctx.Param(2), PlainPassword(ctx.Param(3)));
    return 1;
}

int UseConnectString(CommandContext& ctx) {
    Sql(ctx).settings.SetConnectString(ctx.Param(1));
    return 1;
}

int ExecuteSQL(CommandContext& ctx) {
    CSQLScript& action = Sql(ctx).settings;
    action.SetScriptFromFile(false);
    if (action.ExecuteSQL(ctx.Param(1).c_str())) return 1;
    return ActionFailed(ctx, action);
}

int ExecuteSQLFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    if (!path) return Failed(ctx, "no drive is mapped for " + ctx.Param(1));
    CSQLScript& action = Sql(ctx).settings;
    action.SetScriptFromFile(true);
    if (action.ExecuteSQLScript(path->c_str())) return 1;
    return ActionFailed(ctx, action);
}

int RunQuery(CommandContext& ctx, const std::string& query) {
    SqlState& state = Sql(ctx);
    state.recordset.Close();
    COdbcSession session;
    if (!session.Open(state.settings.GetConnectionString())) {
        if (session.DriverManagerMissing())
            return ctx.Fail(kMacroErrorUnsupported, session.LastError());
        return Failed(ctx, "Failed to open connection to " + state.settings.GetSourceName() + ": " +
                               session.LastError());
    }
    OdbcTable table;
    if (!session.Query(query, table))
        return Failed(ctx, "Error executing query " + CSQLScript::StatementForLog(query) + ": " +
                               session.LastError());
    StoreResult(ctx, 2, std::to_string(table.rows));
    StoreResult(ctx, 3, std::to_string(table.columns.size()));
    state.recordset.Assign(std::move(table));
    return 1;
}

int ExecuteSQLQuery(CommandContext& ctx) {
    return RunQuery(ctx, ctx.Param(1));
}

int ExecuteSQLQueryFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    if (!path) return Failed(ctx, "no drive is mapped for " + ctx.Param(1));
    std::string query;
    if (const int error = platform::ReadWholeFile(*path, query))
        return Failed(ctx, *path + ": " + platform::DescribeFileError(error));
    return RunQuery(ctx, query);
}

int MoveNextRow(CommandContext& ctx) {
    SqlRecordset& recordset = Sql(ctx).recordset;
    if (!recordset.IsOpen()) return Failed(ctx, "no query is open (ExecuteSQLQuery)");
    return recordset.MoveNext() ? 1 : 0;
}

int GetRecordsetField(CommandContext& ctx) {
    const std::optional<long long> index = ctx.ParamNumber(1, kParamIntMin, kParamIntMax);
    if (!index) return 0;
    const SqlRecordset& recordset = Sql(ctx).recordset;
    std::uint32_t error = 0;
    std::string value;
    if (!recordset.Read(*index, value, error)) {
        COVEngine::OVLogError("FCOM Error reading recordset 0x%08X", error);
        return 0;
    }
    StoreResult(ctx, 2, value);
    if (ctx.ParamCount() >= 3) StoreResult(ctx, 3, recordset.ColumnName(*index));
    return 1;
}

int EndSQLQuery(CommandContext& ctx) {
    Sql(ctx).recordset.Close();
    return 1;
}

}  // namespace

void RegisterSqlCommands(DispatchTable& table) {
    table.Register(kCmdUseDSN, UseDSN);
    table.Register(kCmdUseConnectString, UseConnectString);
    table.Register(kCmdExecuteSQL, ExecuteSQL);
    table.Register(kCmdExecuteSQLFile, ExecuteSQLFile);
    table.Register(kCmdExecuteSQLQuery, ExecuteSQLQuery);
    table.Register(kCmdExecuteSQLQueryFile, ExecuteSQLQueryFile);
    table.Register(kCmdMoveNextRow, MoveNextRow);
    table.Register(kCmdGetRecordsetField, GetRecordsetField);
    table.Register(kCmdEndSQLQuery, EndSQLQuery);
}
