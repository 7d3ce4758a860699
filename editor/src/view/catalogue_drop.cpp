// The macro list takes commands and templates dragged from the browser.
#include <QDropEvent>
#include <QMimeData>

#include "app/catalogue_drag.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"

void CMacroListBox::dragEnterEvent(QDragEnterEvent* event) {
    // Only catalogue drags are accepted here; other formats go to the base list view, so its own
    // drag handling still applies.
    if (event->mimeData()->hasFormat(kCatalogueMimeType))
        event->acceptProposedAction();
    else
        QListView::dragEnterEvent(event);
}

void CMacroListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(kCatalogueMimeType))
        event->acceptProposedAction();
    else
        QListView::dragMoveEvent(event);
}

void CMacroListBox::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kCatalogueMimeType)) {
        QListView::dropEvent(event);
        return;
    }
    bool isNumber = false;
    // The payload is the item id as text. A payload that is not a number is dropped silently and
    // never accepted.
    const int id = event->mimeData()->data(kCatalogueMimeType).toInt(&isNumber);
    if (!isNumber) return;
    event->acceptProposedAction();
    const QModelIndex target = indexAt(event->position().toPoint());
    // The target is selected before the signal, so the receiver reads the insertion point from
    // SelectedLine().
    if (target.isValid()) SelectLine(target.row());
    emit catalogueItemDropped(id, !target.isValid());
}
