/*
 * Shows drives as two-column rows, Drive and Status, for CPickOneDialog to choose from. The chosen
 * row indexes the vector given to SetDrives.
 */
#include "qtdialogs/dlg_choose_drive.h"

#include <QTreeWidget>

#include "qtdialogs/qt_text.h"
#include "qtdialogs/row_list.h"

namespace {

constexpr int kDriveColumnWidth = 50;

}  // namespace

CDlgChooseDrive::CDlgChooseDrive(const std::string& caption, QWidget* parent)
    : CPickOneDialog(caption, parent),
      m_tree(qtdialogs::MakeRowList(this, {QStringLiteral("Drive"), QStringLiteral("Status")})) {
    m_tree->setColumnWidth(0, kDriveColumnWidth);
    SetView(m_tree);
}

void CDlgChooseDrive::SetDrives(const std::vector<DriveRow>& drives) {
    using qtdialogs::ToQString;
    // Clearing first lets SetDrives be called again without doubling the rows.
    m_tree->clear();
    for (const DriveRow& drive : drives)
        qtdialogs::AddRow(*m_tree, {ToQString(drive.drive), ToQString(drive.status)});
}
