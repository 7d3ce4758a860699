#include "qtdialogs/dlg_choose_drive.h"

#include <QTreeWidget>

#include "qtdialogs/qt_text.h"

namespace {

constexpr int kDriveColumnWidth = 50;

}  // namespace

CDlgChooseDrive::CDlgChooseDrive(const std::string& caption, QWidget* parent)
    : CPickOneDialog(caption, parent), m_tree(new QTreeWidget(this)) {
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Drive"), QStringLiteral("Status")});
    m_tree->setColumnWidth(0, kDriveColumnWidth);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    SetView(m_tree);
}

void CDlgChooseDrive::SetDrives(const std::vector<DriveRow>& drives) {
    using qtdialogs::ToQString;
    m_tree->clear();
    for (const DriveRow& drive : drives)
        m_tree->addTopLevelItem(
            new QTreeWidgetItem(QStringList{ToQString(drive.drive), ToQString(drive.status)}));
}
