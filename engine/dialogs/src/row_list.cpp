/*
 * Helpers for flat multi-column lists: one builds a QTreeWidget with a column per heading and no
 * tree decoration, the other appends one top-level row.
 */
#include "qtdialogs/row_list.h"

#include <QTreeWidget>

namespace qtdialogs {

QTreeWidget* MakeRowList(QWidget* parent, const QStringList& headings) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    return list;
}

void AddRow(QTreeWidget& list, const QStringList& columns) {
    list.addTopLevelItem(new QTreeWidgetItem(columns));
}

}  // namespace qtdialogs
