/*
 * Exposes the document's line vector to Qt as a flat list. Reads go straight to m_lines, and each
 * edit wraps its vector change in Qt's matching begin/end or dataChanged notifications, so views
 * stay in step. Out-of-range rows are ignored, except that insertion clamps.
 */
#include "view/macro_line_model.h"

#include <algorithm>

#include "document/orvdl_doc.h"
#include "view/line_text.h"

namespace {

std::size_t At(int row) {
    return static_cast<std::size_t>(row);
}

}  // namespace

MacroLineModel::MacroLineModel(COrvdlDoc& document, QObject* parent)
    : QAbstractListModel(parent), m_document(document) {}

int MacroLineModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so only the root reports rows.
    return parent.isValid() ? 0 : LineCount();
}

QVariant MacroLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= LineCount()) return {};
    // Tooltip and display give the same decoded text, so a line cut at the list's edge can be read
    // whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return DecodeLine(m_document.m_lines[At(index.row())]);
    return {};
}

const std::vector<std::string>& MacroLineModel::Lines() const {
    return m_document.m_lines;
}

int MacroLineModel::LineCount() const {
    return static_cast<int>(m_document.m_lines.size());
}

void MacroLineModel::ReplaceLine(int row, std::string text) {
    if (row < 0 || row >= LineCount()) return;
    m_document.m_lines[At(row)] = std::move(text);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
    Changed();
}

void MacroLineModel::InsertLines(int row, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // A row past the end appends; a negative row inserts at the top.
    row = std::clamp(row, 0, LineCount());
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(lines.size()) - 1);
    m_document.m_lines.insert(m_document.m_lines.begin() + row, lines.begin(), lines.end());
    endInsertRows();
    Changed();
}

void MacroLineModel::RemoveLine(int row) {
    if (row < 0 || row >= LineCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    m_document.m_lines.erase(m_document.m_lines.begin() + row);
    endRemoveRows();
    Changed();
}

void MacroLineModel::MoveLine(int from, int to) {
    if (from < 0 || from >= LineCount() || to < 0 || to >= LineCount() || from == to) return;
    // Qt names the destination as the row in front of which the line goes,
    // counted before the line is taken out.
    const int destination = to > from ? to + 1 : to;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    std::vector<std::string>& lines = m_document.m_lines;
    std::string moved = std::move(lines[At(from)]);
    lines.erase(lines.begin() + from);
    lines.insert(lines.begin() + to, std::move(moved));
    endMoveRows();
    Changed();
}

void MacroLineModel::Reload() {
    // Nothing changes between begin and end: the lines were already replaced, and the reset only
    // makes views reread every row.
    beginResetModel();
    endResetModel();
}

void MacroLineModel::Changed() {
    m_document.SetModifiedFlag(true);
}
