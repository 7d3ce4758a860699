// The command browser's context menu, keys and dragging.
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include "browser/category_manager_dlg.h"
#include "browser/category_visibility.h"
#include "browser/orvdt_tree.h"
#include "browser/templates.h"
#include "engine/catalogue.h"

namespace {

bool IsInsertable(int id) {
    return IsCommandId(id) || IsWizardId(id) || IsTemplateId(id);
}

}  // namespace

void COrvdtTree::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (item && item->flags().testFlag(Qt::ItemIsSelectable)) setCurrentItem(item);
    const int id = ItemId(item);
    QMenu menu(this);
    if (IsInsertable(id)) {
        menu.addAction(tr("Add Line\tInsert"), this, &COrvdtTree::InsertSelected);
        if (!IsTemplateId(id)) {
            menu.addSeparator();
            menu.addAction(tr("Help\tF1"), this,
                           [this, id] { emit helpRequested(HelpContextOf(id)); });
        }
    }
    if (IsCategoryId(id))
        menu.addAction(tr("Hide Category"), this, &COrvdtTree::HideSelectedCategory);
    if (IsCategoryId(id) || !item)
        menu.addAction(tr("Categories..."), this, &COrvdtTree::ShowCategoryManager);
    if (id == static_cast<int>(kLogicBlocksCategoryId) || IsTemplateId(id)) {
        if (IsTemplateId(id)) menu.addSeparator();
        menu.addAction(tr("Templates..."), this, &COrvdtTree::editTemplatesRequested);
    }
    if (!menu.isEmpty()) menu.exec(event->globalPos());
    event->accept();
}

void COrvdtTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        InsertSelected();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        emit helpRequested(HelpContextOf(ItemId(currentItem())));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QStringList COrvdtTree::mimeTypes() const {
    return {kCatalogueMimeType};
}

QMimeData* COrvdtTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    if (items.size() != 1 || !IsInsertable(ItemId(items.front()))) return nullptr;
    auto* data = new QMimeData;
    data->setData(kCatalogueMimeType, QByteArray::number(ItemId(items.front())));
    return data;
}

Qt::DropActions COrvdtTree::supportedDropActions() const {
    return Qt::CopyAction;
}

void COrvdtTree::HideSelectedCategory() {
    const int id = ItemId(currentItem());
    if (!IsCategoryId(id)) return;
    if (!SetCategoryHidden(static_cast<std::uint32_t>(id), true))
        QMessageBox::warning(this, tr("Hide Category"), tr("The setting could not be saved."));
    FillTree();
}

void COrvdtTree::ShowCategoryManager() {
    CCategoryManagerDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) FillTree();
}
