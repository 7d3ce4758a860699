#pragma once
// The lists of rows with column headings that the printer, drive and
// variables dialogs show.
#include <QStringList>

class QTreeWidget;
class QWidget;

namespace qtdialogs {

// A flat list with these headings, one row a line.
QTreeWidget* MakeRowList(QWidget* parent, const QStringList& headings);

// Appends a row of column texts.
void AddRow(QTreeWidget& list, const QStringList& columns);

}  // namespace qtdialogs
