/*
 * Lists printer names in one column and selects the preselected row after filling. Selecting last
 * makes the index refer to the new rows.
 */
#include "qtdialogs/dlg_printers.h"

#include <QTreeWidget>

#include "qtdialogs/qt_text.h"
#include "qtdialogs/row_list.h"

CDlgPrinters::CDlgPrinters(const std::string& caption, QWidget* parent)
    : CPickOneDialog(caption, parent),
      m_tree(qtdialogs::MakeRowList(this, {QStringLiteral("Printers")})) {
    SetView(m_tree);
}

void CDlgPrinters::SetPrinters(const std::vector<std::string>& printers, int preselected) {
    m_tree->clear();
    for (const std::string& printer : printers)
        qtdialogs::AddRow(*m_tree, {qtdialogs::ToQString(printer)});
    SelectRow(preselected);
}
