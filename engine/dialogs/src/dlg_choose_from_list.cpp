/*
 * Fills a plain list widget with the texts and hands it to CPickOneDialog, whose selection and OK
 * rules pick the row.
 */
#include "qtdialogs/dlg_choose_from_list.h"

#include <QListWidget>

#include "qtdialogs/qt_text.h"

CDlgChooseFromList::CDlgChooseFromList(const std::string& caption, QWidget* parent)
    : CPickOneDialog(caption, parent), m_list(new QListWidget(this)) {
    SetView(m_list);
}

void CDlgChooseFromList::SetList(const std::vector<std::string>& items) {
    m_list->clear();
    for (const std::string& item : items) m_list->addItem(qtdialogs::ToQString(item));
}
