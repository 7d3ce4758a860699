#pragma once
// The diagnostic records of an ODBC handle as one line of text.
#include <string>

#include "odbc_library.h"

// "STATE: message" of each record (up to a few), joined by "; "; `fallback`
// when the handle has none.
std::string OdbcDiagnostics(const OdbcLibrary& odbc, SQLSMALLINT handleType, SQLHANDLE handle,
                            const std::string& fallback);
