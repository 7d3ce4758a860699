#include "qtdialogs/dlg_printers.h"

#include <QTreeWidget>

#include "qtdialogs/qt_text.h"

CDlgPrinters::CDlgPrinters(const std::string& caption, QWidget* parent)
    : CPickOneDialog(caption, parent), m_tree(new QTreeWidget(this)) {
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QStringLiteral("Printers")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    SetView(m_tree);
}

void CDlgPrinters::SetPrinters(const std::vector<std::string>& printers, int preselected) {
    m_tree->clear();
    for (const std::string& printer : printers)
        m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{qtdialogs::ToQString(printer)}));
    SelectRow(preselected);
}
