/*
 * Resolves the driver manager's entry points from a dynamically opened library into one
 * OdbcLibrary, once per process. Odbc() first holds the installer library open, then loads the
 * driver manager from its list of shared-object names. The result is kept in a function-local
 * static that every caller shares. LoadOdbc fills each pointer by symbol name and writes a problem
 * text when the library is absent or a function a session needs is missing. Callers check Usable()
 * or CanListSources() before calling through any pointer.
 */
#include "odbc_library.h"

#include <vector>

#include "platform/dynamic_library.h"

namespace {

const std::vector<std::string> kDriverManagerNames = {"libodbc.so.2", "libodbc.so.1", "libodbc.so"};
const std::vector<std::string> kInstallerNames = {"libodbcinst.so.2", "libodbcinst.so.1",
                                                  "libodbcinst.so"};

// Look deduces the pointer type from the field it fills, so each lookup names its symbol only
// once.
template <typename Fn>
void Look(const platform::DynamicLibrary& library, Fn& function, const char* name) {
    function = library.Function<Fn>(name);
}

OdbcLibrary LoadOdbc(const platform::DynamicLibrary& library) {
    OdbcLibrary odbc;
    if (!library.Loaded()) {
        odbc.problem =
            "the ODBC driver manager (unixODBC) is not installed (" + library.LastError() + ")";
        return odbc;
    }
    Look(library, odbc.allocHandle, "SQLAllocHandle");
    Look(library, odbc.freeHandle, "SQLFreeHandle");
    Look(library, odbc.setEnvAttr, "SQLSetEnvAttr");
    Look(library, odbc.setConnectAttr, "SQLSetConnectAttr");
    Look(library, odbc.setStmtAttr, "SQLSetStmtAttr");
    Look(library, odbc.getDiagRec, "SQLGetDiagRec");
    Look(library, odbc.dataSources, "SQLDataSources");
    Look(library, odbc.driverConnect, "SQLDriverConnect");
    Look(library, odbc.disconnect, "SQLDisconnect");
    Look(library, odbc.execDirect, "SQLExecDirect");
    Look(library, odbc.numResultCols, "SQLNumResultCols");
    Look(library, odbc.describeCol, "SQLDescribeCol");
    Look(library, odbc.fetch, "SQLFetch");
    Look(library, odbc.getData, "SQLGetData");
    Look(library, odbc.moreResults, "SQLMoreResults");
    Look(library, odbc.cancel, "SQLCancel");
    // The problem is recorded even when only session functions are missing. A caller that just
    // lists data sources can still pass CanListSources() with this text set.
    if (!odbc.Usable()) odbc.problem = "the ODBC driver manager lacks a function the suite needs";
    return odbc;
}

}  // namespace

bool OdbcLibrary::Usable() const {
    return CanListSources() && setConnectAttr && setStmtAttr && getDiagRec && driverConnect &&
           disconnect && execDirect && numResultCols && describeCol && fetch && getData &&
           moreResults && cancel;
}

const OdbcLibrary& Odbc() {
    // The driver manager loads its installer library with each environment
    // and unloads it with the environment, losing the installer's cache of
    // the configuration every time: a leak per session in a long-running
    // program. Held open here, the installer and its cache stay.
    static const bool installerHeld = platform::OptionalLibrary(kInstallerNames).Loaded();
    // The value is never read; the cast only marks it as used, since the static exists for its
    // one-time initialisation.
    static_cast<void>(installerHeld);
    // Statics in a function are initialised in declaration order the first time control passes, so
    // the installer is held before the driver manager loads. C++ makes that first initialisation
    // thread-safe.
    static const OdbcLibrary odbc = LoadOdbc(platform::OptionalLibrary(kDriverManagerNames));
    return odbc;
}
