/*
 * Shows the macro lines through a custom delegate and adds its own mouse drag for reordering
 * lines, while Qt's drag and drop serves catalogue drops. A left press records the row and point.
 * Moving past the start-drag distance starts dragging, after which moves only update the drop bar,
 * and the release emits lineDropped. After each release and key release, the block range of the
 * selected line is recomputed.
 */
#include "view/macro_list_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "view/block_range.h"
#include "view/macro_line_delegate.h"
#include "view/macro_line_model.h"

namespace {

// Measured only for its height, which covers capitals, descenders and digits whatever the lines
// hold.
constexpr const char* kHeightSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
constexpr int kDropMarkWidth = 2;

}  // namespace

CMacroListBox::CMacroListBox(MacroLineModel& model, QWidget* parent)
    : QListView(parent), m_model(model) {
    setModel(&model);
    setItemDelegate(new MacroLineDelegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines span the list's width whatever its size; a long line is cut at
    // the edge (its tooltip shows it whole).
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Move events then arrive only while a button is held, which is all the line drag needs.
    setMouseTracking(false);
    // Commands and templates dragged from the browser.
    setAcceptDrops(true);
    // Drops reach the viewport, so it must accept them as well as the list.
    viewport()->setAcceptDrops(true);
}

int CMacroListBox::SelectedLine() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current)) return -1;
    return current.row();
}

void CMacroListBox::SelectLine(int row) {
    if (row < 0 || row >= m_model.LineCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex target = m_model.index(row);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void CMacroListBox::SetListFont(const QFont& font) {
    setFont(font);
    doItemsLayout();
    viewport()->update();
}

int CMacroListBox::ItemHeight() const {
    return QFontMetrics(font())
        .size(Qt::TextSingleLine, QString::fromLatin1(kHeightSample))
        .height();
}

void CMacroListBox::UpdateBlockHighlight() {
    const bool wasSet = m_blockStart != -1;
    m_blockStart = m_blockEnd = -1;
    // With no selection, SelectedLine gives -1, which FindBlockRange rejects, so both ends stay
    // -1.
    if (const auto range = FindBlockRange(m_model.Lines(), SelectedLine())) {
        m_blockStart = range->start;
        m_blockEnd = range->end;
    }
    if (wasSet || m_blockStart != -1) viewport()->update();
}

void CMacroListBox::mousePressEvent(QMouseEvent* event) {
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        // On empty space indexAt gives row -1, so a press below the last line never starts a drag.
        m_pressedRow = indexAt(event->position().toPoint()).row();
        m_pressPosition = event->position().toPoint();
    }
    QListView::mousePressEvent(event);
}

void CMacroListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton) && !m_dragging &&
        (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (!m_dragging) {
        // Once dragging, moves skip the base view, so the selection does not follow the mouse.
        QListView::mouseMoveEvent(event);
        return;
    }
    m_dropRow = InsertionRow(position);
    viewport()->update();
}

void CMacroListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        const int from = m_pressedRow;
        const int before = InsertionRow(event->position().toPoint());
        EndDrag();
        // Turns the insertion row into an index after removal. Dragging row 1 in front of row 4
        // gives before 4 and to 3. A drop in front of the line itself or the line after it gives
        // to equal to from, and no signal.
        const int to = before > from ? before - 1 : before;
        if (to != from) emit lineDropped(from, to);
        UpdateBlockHighlight();
        return;
    }
    m_pressedRow = -1;
    QListView::mouseReleaseEvent(event);
    UpdateBlockHighlight();
}

void CMacroListBox::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    UpdateBlockHighlight();
}

void CMacroListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!m_dragging || m_dropRow < 0) return;
    // A bar where the dragged line would go.
    QPainter painter(viewport());
    const int count = m_model.LineCount();
    // Past the last line, the bar is drawn at the bottom of the last row instead of the top of a
    // row.
    const QRect row = visualRect(m_model.index(std::min(m_dropRow, count - 1)));
    const int y = m_dropRow < count ? row.top() : row.bottom();
    painter.fillRect(QRect(0, y - kDropMarkWidth / 2, viewport()->width(), kDropMarkWidth),
                     palette().color(QPalette::Text));
}

int CMacroListBox::InsertionRow(const QPoint& position) const {
    const QModelIndex under = indexAt(position);
    if (under.isValid()) return under.row();
    // Above the first row maps to 0; anywhere else outside the rows, such as below the last line,
    // maps to the end.
    return position.y() < 0 ? 0 : m_model.LineCount();
}

void CMacroListBox::EndDrag() {
    m_dragging = false;
    m_pressedRow = -1;
    m_dropRow = -1;
    viewport()->unsetCursor();
    viewport()->update();
}
