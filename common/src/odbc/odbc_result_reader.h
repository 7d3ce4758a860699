#pragma once
// Reads the result of an executed statement into an OdbcTable: the columns'
// names and kinds, then every field as UTF-8 text, read in chunks so that a
// field of any size fits, within the table's byte limit.
#include <functional>
#include <string>

#include "common/odbc_session.h"
#include "odbc_library.h"

class OdbcResultReader {
  public:
    OdbcResultReader(const OdbcLibrary& odbc, SQLHSTMT statement, std::size_t maxBytes)
        : m_odbc(odbc), m_statement(statement), m_maxBytes(maxBytes) {}

    // False with the reason in Problem(); `cancelled` ends the read between
    // rows.
    bool Read(OdbcTable& table, const std::function<bool()>& cancelled);
    const std::string& Problem() const { return m_problem; }

  private:
    bool ReadColumns(OdbcTable& table);
    bool ReadRow(OdbcTable& table);
    // Appends the field's text to the table's.
    bool ReadField(SQLUSMALLINT column, OdbcTable& table, bool& isNull);
    bool Fail(const std::string& problem);
    bool FailTooLarge();
    bool FailFromStatement(const std::string& fallback);

    const OdbcLibrary& m_odbc;
    SQLHSTMT m_statement;
    std::size_t m_maxBytes;
    std::string m_chunk;
    std::string m_problem;
};
