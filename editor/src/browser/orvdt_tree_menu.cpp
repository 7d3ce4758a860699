// The command browser's context menu, keys and dragging.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include "browser/category_manager_dlg.h"
#include "browser/category_visibility.h"
#include "browser/orvdt_tree.h"
#include "browser/templates.h"
#include "engine/catalogue.h"

namespace {

// The ids that InsertItem acts on; these are also the only ids that may be dragged.
bool IsInsertable(int id) {
    return IsCommandId(id) || IsWizardId(id) || IsTemplateId(id);
}

// The keys the tree answers itself while it has the focus.
bool IsTreeKey(const QKeyEvent& key) {
    return key.modifiers() == Qt::NoModifier &&
           (key.key() == Qt::Key_Insert || key.key() == Qt::Key_F1);
}

}  // namespace

void COrvdtTree::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    // Only a selectable item becomes current, so the note row under the templates leaves the
    // selection as it was; the menu's actions then act on the current item.
    if (item && item->flags().testFlag(Qt::ItemIsSelectable)) setCurrentItem(item);
    const int id = ItemId(item);
    QMenu menu(this);
    // Commands and the wizard get both Add Line and Help, while templates get only Add Line.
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
    // A click on empty space, where there is no item, offers only the category manager.
    if (IsCategoryId(id) || !item)
        menu.addAction(tr("Categories..."), this, &COrvdtTree::ShowCategoryManager);
    if (id == static_cast<int>(kLogicBlocksCategoryId) || IsTemplateId(id)) {
        if (IsTemplateId(id)) menu.addSeparator();
        menu.addAction(tr("Templates..."), this, &COrvdtTree::editTemplatesRequested);
    }
    // An item that yields no entries, such as the note row, shows no menu at all.
    if (!menu.isEmpty()) menu.exec(event->globalPos());
    event->accept();
}

// The window's own Insert (add a line to the macro) and F1 (help) would
// otherwise take these keys from the tree.
bool COrvdtTree::event(QEvent* event) {
    // Accepting the override makes the key arrive in keyPressEvent instead of firing the window's
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && IsTreeKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void COrvdtTree::keyPressEvent(QKeyEvent* event) {
    // Any key pressed with a modifier, and every other key, keeps the tree's usual handling.
    if (!IsTreeKey(*event)) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Insert)
        InsertSelected();
    else
        emit helpRequested(HelpContextOf(ItemId(currentItem())));
}

QStringList COrvdtTree::mimeTypes() const {
    return {kCatalogueMimeType};
}

QMimeData* COrvdtTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Returning null gives no drag data when several items are dragged, or when the item is a
    // category or a note.
    if (items.size() != 1 || !IsInsertable(ItemId(items.front()))) return nullptr;
    auto* dragged = new QMimeData;
    // The id is written as decimal text; for example, id 605 gives "605".
    dragged->setData(kCatalogueMimeType, QByteArray::number(ItemId(items.front())));
    return dragged;
}

Qt::DropActions COrvdtTree::supportedDropActions() const {
    return Qt::CopyAction;
}

void COrvdtTree::HideSelectedCategory() {
    const int id = ItemId(currentItem());
    if (!IsCategoryId(id)) return;
    if (!SetCategoryHidden(static_cast<std::uint32_t>(id), true))
        QMessageBox::warning(this, tr("Hide Category"), tr("The setting could not be saved."));
    // The tree is rebuilt even when the write failed, so it shows whatever the settings now hold.
    FillTree();
}

void COrvdtTree::ShowCategoryManager() {
    CCategoryManagerDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) FillTree();
}
