/*
 * Collects up to four diagnostic records of an ODBC handle through the loaded driver manager's
 * SQLGetDiagRec. Each record is formatted as its state, a colon and its message, and the records
 * are joined with semicolons. The caller's fallback text is returned when the very first call
 * already fails.
 */
#include "odbc_diagnostics.h"

#include <cstring>

namespace {

constexpr SQLSMALLINT kMaxRecords = 4;
constexpr SQLSMALLINT kMessageBytes = 2048;
constexpr std::size_t kStateBytes = 6;  // five characters and the terminator

}  // namespace

std::string OdbcDiagnostics(const OdbcLibrary& odbc, SQLSMALLINT handleType, SQLHANDLE handle,
                            const std::string& fallback) {
    std::string text;
    for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
        SQLCHAR state[kStateBytes] = {};
        SQLCHAR message[kMessageBytes] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = odbc.getDiagRec(handleType, handle, record, state, &nativeError,
                                             message, kMessageBytes, &length);
        // SQL_NO_DATA is not a success code, so the loop ends once the handle's records run out.
        // For example, a handle with two records yields "S1: m1; S2: m2".
        if (!SQL_SUCCEEDED(rc)) break;
        if (!text.empty()) text += "; ";
        const char* stateText = reinterpret_cast<const char*>(state);
        const char* messageText = reinterpret_cast<const char*>(message);
        // strnlen keeps each copy within its own buffer, so a state or message that fills its
        // array without a terminator still reads only its own bytes.
        text += std::string(stateText, strnlen(stateText, kStateBytes)) + ": " +
                std::string(messageText, strnlen(messageText, kMessageBytes));
    }
    return text.empty() ? fallback : text;
}
