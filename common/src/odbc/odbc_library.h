#pragma once
// The ODBC driver manager (unixODBC), opened on first use through the
// suite's optional-library loader, so that programs start where it is
// missing. The one loader of it: the data-source list and the SQL sessions
// share it.
#include <sql.h>
#include <sqlext.h>

#include <string>

struct OdbcLibrary {
    decltype(&SQLAllocHandle) allocHandle = nullptr;
    decltype(&SQLFreeHandle) freeHandle = nullptr;
    decltype(&SQLSetEnvAttr) setEnvAttr = nullptr;
    decltype(&SQLSetConnectAttr) setConnectAttr = nullptr;
    decltype(&SQLSetStmtAttr) setStmtAttr = nullptr;
    decltype(&SQLGetDiagRec) getDiagRec = nullptr;
    decltype(&SQLDataSources) dataSources = nullptr;
    decltype(&SQLDriverConnect) driverConnect = nullptr;
    decltype(&SQLDisconnect) disconnect = nullptr;
    decltype(&SQLExecDirect) execDirect = nullptr;
    decltype(&SQLNumResultCols) numResultCols = nullptr;
    decltype(&SQLDescribeCol) describeCol = nullptr;
    decltype(&SQLFetch) fetch = nullptr;
    decltype(&SQLGetData) getData = nullptr;
    decltype(&SQLMoreResults) moreResults = nullptr;
    decltype(&SQLCancel) cancel = nullptr;

    // The list of data sources needs only the environment functions.
    bool CanListSources() const { return allocHandle && freeHandle && setEnvAttr && dataSources; }
    // Everything a session needs.
    bool Usable() const;
    // Why the library is not usable (for the error log).
    std::string problem;
};

// The process's driver manager; check Usable() (or CanListSources()).
const OdbcLibrary& Odbc();
