/*
 * Turns the current result of an executed statement into an OdbcTable. ReadColumns describes each
 * column, then Read fetches row after row, and ReadRow asks ReadField for each column's text
 * through SQLGetData as character data. Field text is appended to one shared string, with
 * per-field end offsets and null flags kept beside it. Every byte, plus a fixed overhead per
 * field, counts against m_maxBytes, and the read fails with a size problem once the limit would be
 * passed. Each failure stores its reason in m_problem, taken from the statement's diagnostics
 * where ODBC reports the error.
 */
#include "odbc_result_reader.h"

#include <algorithm>
#include <cstring>

#include "odbc_diagnostics.h"
#include "platform/stop_request.h"

namespace {

// 64 shifted left by 10 is 64 KiB, the buffer size for every read of a field after its first.
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
constexpr std::size_t kFirstChunkBytes = 256;
constexpr SQLSMALLINT kColumnNameBytes = 1024;

// Only these five types count as numbers; any other type, integers included, returns false.
bool IsNumberType(SQLSMALLINT type) {
    switch (type) {
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            return true;
        default:
            return false;
    }
}

// The bytes of text in the chunk just read into a buffer of `room` bytes.
std::size_t ChunkLength(const char* chunk, std::size_t room, SQLLEN indicator, bool more) {
    // Example: with room 256, a chunk with more to come holds 255 bytes of text. A last chunk with
    // indicator 10 gives min(10, 255) = 10. A negative indicator, meaning the length is unknown,
    // falls back to the terminator's position.
    const std::size_t text = room - 1;  // the rest is the terminator
    if (more) return text;
    if (indicator < 0) return strnlen(chunk, text);
    return std::min(static_cast<std::size_t>(indicator), text);
}

}  // namespace

bool OdbcResultReader::Fail(const std::string& problem) {
    m_problem = problem;
    return false;
}

bool OdbcResultReader::FailTooLarge() {
    // Shifting by 20 gives whole MiB; for example, 67108864 bytes prints as 64.
    return Fail("the result is larger than " + std::to_string(m_maxBytes >> 20) +
                " MiB, the most a query keeps in memory");
}

bool OdbcResultReader::FailFromStatement(const std::string& fallback) {
    return Fail(OdbcDiagnostics(m_odbc, SQL_HANDLE_STMT, m_statement, fallback));
}

bool OdbcResultReader::Read(OdbcTable& table, const std::function<bool()>& cancelled) {
    // Resetting first means no data from an earlier call survives into this table.
    table = OdbcTable{};
    if (!ReadColumns(table)) return false;
    // No columns means the statement produced no result set, so fetch is never called.
    if (table.columns.empty()) return true;  // a statement without rows
    // The buffer is sized once per read. ReadField uses only its first kFirstChunkBytes bytes for
    // a field's first call.
    m_chunk.resize(kChunkBytes);
    for (;;) {
        // This is checked before every fetch, so a stop takes effect between rows, never inside a
        // field.
        if (platform::StopRequested() || cancelled()) return Fail("stopped on request");
        const SQLRETURN rc = m_odbc.fetch(m_statement);
        // SQL_NO_DATA from fetch is the normal end of the rows.
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) return FailFromStatement("fetching a row failed");
        if (!ReadRow(table)) return false;
    }
}

bool OdbcResultReader::ReadColumns(OdbcTable& table) {
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(m_odbc.numResultCols(m_statement, &count)))
        return FailFromStatement("the result's columns cannot be counted");
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[kColumnNameBytes] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN rc = m_odbc.describeCol(m_statement, column, name, kColumnNameBytes,
                                                &nameLength, &type, &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(rc)) return FailFromStatement("a column cannot be described");
        // Columns are kept in result order, so entry i here is SQL column i + 1 in ReadRow.
        table.columns.push_back({reinterpret_cast<const char*>(name), IsNumberType(type)});
    }
    return true;
}

bool OdbcResultReader::ReadRow(OdbcTable& table) {
    // Each field costs its end and null flag as well as its text.
    constexpr std::size_t kFieldOverhead = sizeof(std::size_t) + 1;
    const std::size_t columns = table.columns.size();
    for (std::size_t column = 0; column < columns; ++column) {
        // The check is written as a subtraction so it cannot overflow. This holds because
        // table.bytes grows only after such a check and so never exceeds m_maxBytes.
        if (m_maxBytes - table.bytes < kFieldOverhead) return FailTooLarge();
        table.bytes += kFieldOverhead;
        bool isNull = false;
        if (!ReadField(static_cast<SQLUSMALLINT>(column + 1), table, isNull)) return false;
        // Each entry of ends is the running end offset in table.text, so a field spans from the
        // previous end to its own. A null field adds no text and repeats the previous end.
        table.ends.push_back(table.text.size());
        table.nulls.push_back(isNull);
    }
    ++table.rows;
    return true;
}

bool OdbcResultReader::ReadField(SQLUSMALLINT column, OdbcTable& table, bool& isNull) {
    // Most fields are short: the first read uses a small buffer, since some
    // drivers fill the whole buffer (strncpy) whatever the field's length.
    std::size_t room = kFirstChunkBytes;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = m_odbc.getData(m_statement, column, SQL_C_CHAR, m_chunk.data(),
                                            static_cast<SQLLEN>(room), &indicator);
        // The driver has no further part of this field to return.
        if (rc == SQL_NO_DATA) return true;  // the whole field has been read
        if (!SQL_SUCCEEDED(rc)) return FailFromStatement("reading a field failed");
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // A truncated chunk fills the buffer but for its terminator.
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >= room);
        const std::size_t length = ChunkLength(m_chunk.data(), room, indicator, more);
        if (length > m_maxBytes - table.bytes) return FailTooLarge();
        table.bytes += length;
        table.text.append(m_chunk.data(), length);
        if (!more) return true;
        // Later chunks use the whole buffer. Example: a 1000-byte field reads 255 bytes first,
        // then the remaining 745 in one more call that reports no truncation.
        room = m_chunk.size();
    }
}
