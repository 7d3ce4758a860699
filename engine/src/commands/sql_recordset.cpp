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
    if (m_row < m_table.rows) ++m_row;
    return m_row < m_table.rows;
}

std::optional<SqlRecordset::Field> SqlRecordset::Read(long long index, std::uint32_t& error) const {
    if (!m_open || m_row >= m_table.rows) {
        error = kNoCurrentRecord;
        return std::nullopt;
    }
    if (index < 0 || static_cast<unsigned long long>(index) >= m_table.columns.size()) {
        error = kItemNotFound;
        return std::nullopt;
    }
    const auto column = static_cast<std::size_t>(index);
    const OdbcColumn& description = m_table.columns[column];
    Field field{m_table.Field(m_row, column), description.name};
    if (description.isNumber && !m_table.IsNull(m_row, column)) {
        // A value beyond a double's range keeps the driver's text.
        if (const std::optional<double> number = ReadDecimalNumber(field.value))
            field.value = FormatWithDecimalMask(*number);
    }
    return field;
}
