/*
 * Builds the browser from the catalogue: categories first, then each command that is not obsolete
 * under its category's item, then the templates under the logic-block category. A change of
 * selection emits a help string id. A double click or InsertItem turns an id into one of the
 * insertion signals. Icons come from CategoryIcon and are cached per category in m_icons.
 */
#include "browser/orvdt_tree.h"

#include <QCoreApplication>
#include <QTreeWidgetItemIterator>

#include "app/data_directory.h"
#include "browser/category_visibility.h"
#include "browser/templates.h"
#include "browser/tree_icons.h"
#include "engine/catalogue.h"

namespace {

constexpr Qt::ItemFlags kCategoryFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
constexpr Qt::ItemFlags kInsertableFlags = kCategoryFlags | Qt::ItemIsDragEnabled;
// F1 on a template opens the templates' help page.
constexpr std::uint32_t kTemplateHelpContext = 99;

}  // namespace

QTreeWidgetItem* COrvdtTree::NewItem(const QString& text, std::uint32_t categoryId, int id,
                                     Qt::ItemFlags flags) {
    auto icon = m_icons.find(categoryId);
    // CategoryIcon paints a tile on every call, so each category's icon is made once and reused
    // for all of its items.
    if (icon == m_icons.end()) icon = m_icons.insert(categoryId, CategoryIcon(categoryId));
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, *icon);
    item->setData(0, kIdRole, id);
    item->setFlags(flags);
    return item;
}

COrvdtTree::COrvdtTree(QWidget* parent)
    : QTreeWidget(parent), m_templatesDirectory(SuiteDataDirectory()) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnCurrentItemChanged(current); });
    // A double click makes the item current first and then inserts it without appending; a
    // category id inserts nothing, so on a category only the usual expansion takes place.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        setCurrentItem(item);
        InsertItem(ItemId(item), false);
    });
    FillTree();
}

void COrvdtTree::SetTemplatesDirectory(const QString& directory) {
    m_templatesDirectory = directory;
    RefreshTemplates();
}

QString COrvdtTree::TemplatesPath() const {
    return QString::fromStdString(TemplatesFilePath(m_templatesDirectory.toStdString()));
}

void COrvdtTree::FillTree() {
    // Updates are held off while every item is deleted and built again.
    setUpdatesEnabled(false);
    clear();
    // The order matters: AddCommands finds each parent with FindItem, and RefreshTemplates needs
    // the logic-block category item to be in place already.
    AddCategories();
    AddCommands();
    RefreshTemplates();
    setUpdatesEnabled(true);
}

void COrvdtTree::AddCategories() {
    for (unsigned i = 0; i < GetCategoryCount(); ++i) {
        const OV_CATEGORY* category = GetCategoryByIndex(i);
        // A hidden category gets no item, so AddCommands skips its commands as well.
        if (IsCategoryHidden(category->id)) continue;
        addTopLevelItem(NewItem(QString::fromUtf8(category->name), category->id,
                                static_cast<int>(category->id), kCategoryFlags));
    }
}

void COrvdtTree::AddCommands() {
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND* command = GetCommandByIndex(i);
        if (IsObsolete(command->id)) continue;
        QTreeWidgetItem* category = FindItem(static_cast<int>(command->categoryId));
        // A command whose category has no item, because it is hidden or unknown, is left out.
        if (!category) continue;
        category->addChild(NewItem(QString::fromUtf8(command->name), command->categoryId,
                                   command->id, kInsertableFlags));
    }
}

int COrvdtTree::ItemId(const QTreeWidgetItem* item) {
    // An item that carries no id, such as the templates' note row, also reads as 0, since an unset
    // QVariant converts to 0.
    return item ? item->data(0, kIdRole).toInt() : 0;
}

QTreeWidgetItem* COrvdtTree::FindItem(int id) const {
    if (id == 0) return nullptr;
    // Walks every item depth first and returns the first one with the id; categories come before
    // their children.
    for (QTreeWidgetItemIterator it(const_cast<COrvdtTree*>(this)); *it; ++it)
        if (ItemId(*it) == id) return *it;
    return nullptr;
}

void COrvdtTree::InsertItem(int id, bool append) {
    if (IsTemplateId(id)) {
        // The template is looked up in a fresh read of the file, so the inserted lines are the
        // ones on disk now; a template the file has lost meanwhile inserts nothing.
        const TemplatesFile file = ReadTemplatesFile(TemplatesPath().toStdString());
        if (const MacroTemplate* found = FindTemplate(file, id))
            emit insertLines(found->lines, append);
        return;
    }
    if (!IsCommandId(id) && !IsWizardId(id)) return;
    const OV_COMMAND* command = GetCommandById(id);
    // A wizard also needs a catalogue entry, and an obsolete id never inserts.
    if (!command || IsObsolete(id)) return;
    if (IsWizardId(id))
        emit wizardRequested(id, append);
    else
        emit addCommand(command->name, append);
}

void COrvdtTree::InsertSelected() {
    InsertItem(ItemId(currentItem()), false);
}

void COrvdtTree::OnCurrentItemChanged(QTreeWidgetItem* current) {
    emit helpStringChosen(HelpStringOf(ItemId(current)));
}

std::uint32_t COrvdtTree::HelpStringOf(int id) const {
    // A template shares the logic-block category's description, which is found by calling again
    // with that category's id.
    if (IsTemplateId(id)) return HelpStringOf(static_cast<int>(kLogicBlocksCategoryId));
    if (IsCategoryId(id)) {
        const OV_CATEGORY* category = GetCategoryById(static_cast<std::uint32_t>(id));
        return category ? category->descriptionStringId : 0;
    }
    // Id 0 (no item, or an item without an id) gives 0 without a catalogue lookup.
    const OV_COMMAND* command = id != 0 ? GetCommandById(id) : nullptr;
    return command ? command->helpStringId : 0;
}

std::uint32_t COrvdtTree::HelpContextOf(int id) const {
    if (IsTemplateId(id)) return kTemplateHelpContext;
    if (IsCategoryId(id)) {
        const OV_CATEGORY* category = GetCategoryById(static_cast<std::uint32_t>(id));
        return category ? category->helpFileIndex : 0;
    }
    const OV_COMMAND* command = id != 0 ? GetCommandById(id) : nullptr;
    return command ? command->helpFileIndex : 0;
}
