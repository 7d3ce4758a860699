#pragma once
// The result of a macro's SQL query, kept until EndSQLQuery or the next
// query: the whole result is read when the query runs (the row count is
// known at once, within COdbcSession::kMaxResultBytes), then walked row by
// row. The first row is current after the query; MoveNextRow past the last
// row leaves no current row.
#include <cstdint>
#include <string>

#include "common/odbc_session.h"

class SqlRecordset {
  public:
    // What a read of a field that is not there reports (the codes a
    // recordset gives for "no current record" and "item not found").
    static constexpr std::uint32_t kNoCurrentRecord = 0x800A0BCD;
    static constexpr std::uint32_t kItemNotFound = 0x800A0CC1;

    void Assign(OdbcTable table);
    void Close();
    bool IsOpen() const { return m_open; }
    std::size_t Rows() const { return m_table.rows; }
    std::size_t Columns() const { return m_table.columns.size(); }

    // Moves to the next row; true when there is one.
    bool MoveNext();

    // Field `index` (0-based) of the current row into `value`: NULL reads as
    // empty text, a decimal or floating-point value in the engine's decimal
    // mask. False with an error code when there is no current row or no
    // such field.
    bool Read(long long index, std::string& value, std::uint32_t& error) const;
    // The name of column `index`, which Read accepted.
    const std::string& ColumnName(long long index) const {
        return m_table.columns[static_cast<std::size_t>(index)].name;
    }

  private:
    OdbcTable m_table;
    std::size_t m_row = 0;
    bool m_open = false;
};
