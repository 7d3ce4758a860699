/*
 * A query result is held whole and walked by a row index, with an open flag beside it. Assign
 * opens the result at row 0, and Close empties it. MoveNext advances the index, and Read formats
 * one field of the current row.
 */
#include "commands/sql_recordset.h"

#include "commands/number_text.h"

void SqlRecordset::Assign(OdbcTable table) {
    m_table = std::move(table);
    m_row = 0;
    m_open = true;
}

void SqlRecordset::Close() {
    m_table = OdbcTable{};
    m_row = 0;
    m_open = false;
}

bool SqlRecordset::MoveNext() {
    if (!m_open) return false;
    // The index stops at `rows`. With 2 rows, the first call goes from 0 to 1 and answers true.
    // The second goes to 2 and answers false, and every later call stays at 2 and answers false.
    // An empty result answers false at once.
    if (m_row < m_table.rows) ++m_row;
    return m_row < m_table.rows;
}

bool SqlRecordset::Read(long long index, std::string& value, std::uint32_t& error) const {
    // "No current record" is checked before the column, so a bad index on a finished result
    // reports that code.
    if (!m_open || m_row >= m_table.rows) {
        error = kNoCurrentRecord;
        return false;
    }
    if (index < 0 || static_cast<unsigned long long>(index) >= m_table.columns.size()) {
        error = kItemNotFound;
        return false;
    }
    const auto column = static_cast<std::size_t>(index);
    value = m_table.Field(m_row, column);
    if (m_table.columns[column].isNumber && !m_table.IsNull(m_row, column)) {
        // A value beyond a double's range keeps the driver's text.
        if (const std::optional<double> number = ReadDecimalNumber(value))
            value = FormatWithDecimalMask(*number);
    }
    return true;
}
