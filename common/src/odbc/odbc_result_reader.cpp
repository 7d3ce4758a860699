#include "odbc_result_reader.h"

#include <algorithm>
#include <cstring>

#include "odbc_diagnostics.h"
#include "platform/stop_request.h"

namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
constexpr SQLSMALLINT kColumnNameBytes = 1024;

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

// The bytes of text in the chunk just read.
std::size_t ChunkLength(const std::string& chunk, SQLLEN indicator, bool more) {
    const std::size_t room = chunk.size() - 1;
    if (more) return room;
    if (indicator < 0) return strnlen(chunk.data(), room);
    return std::min(static_cast<std::size_t>(indicator), room);
}

}  // namespace

bool OdbcResultReader::Fail(const std::string& problem) {
    m_problem = problem;
    return false;
}

bool OdbcResultReader::FailTooLarge() {
    return Fail("the result is larger than " + std::to_string(m_maxBytes >> 20) +
                " MiB, the most a query keeps in memory");
}

bool OdbcResultReader::FailFromStatement(const std::string& fallback) {
    return Fail(OdbcDiagnostics(m_odbc, SQL_HANDLE_STMT, m_statement, fallback));
}

bool OdbcResultReader::Read(OdbcTable& table) {
    table = OdbcTable{};
    if (!ReadColumns(table)) return false;
    if (table.columns.empty()) return true;  // a statement without rows
    m_chunk.resize(kChunkBytes);
    for (;;) {
        if (platform::StopRequested()) return Fail("stopped on request");
        const SQLRETURN rc = m_odbc.fetch(m_statement);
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
        table.columns.push_back({reinterpret_cast<const char*>(name), IsNumberType(type)});
    }
    return true;
}

bool OdbcResultReader::ReadRow(OdbcTable& table) {
    std::size_t budget = m_maxBytes - table.bytes;
    const std::size_t columns = table.columns.size();
    for (std::size_t column = 0; column < columns; ++column) {
        std::string text;
        bool isNull = false;
        // Each field costs its string as well as its text.
        if (budget < sizeof text) return FailTooLarge();
        budget -= sizeof text;
        if (!ReadField(static_cast<SQLUSMALLINT>(column + 1), text, isNull, budget)) return false;
        table.fields.push_back(std::move(text));
        table.nulls.push_back(isNull);
    }
    table.bytes = m_maxBytes - budget;
    ++table.rows;
    return true;
}

bool OdbcResultReader::ReadField(SQLUSMALLINT column, std::string& text, bool& isNull,
                                 std::size_t& budget) {
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = m_odbc.getData(m_statement, column, SQL_C_CHAR, m_chunk.data(),
                                            static_cast<SQLLEN>(m_chunk.size()), &indicator);
        if (rc == SQL_NO_DATA) return true;  // the whole field has been read
        if (!SQL_SUCCEEDED(rc)) return FailFromStatement("reading a field failed");
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // A truncated chunk fills the buffer but for its terminator.
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >= m_chunk.size());
        const std::size_t length = ChunkLength(m_chunk, indicator, more);
        if (length > budget) return FailTooLarge();
        budget -= length;
        text.append(m_chunk.data(), length);
        if (!more) return true;
    }
}
