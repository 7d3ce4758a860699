#pragma once
// COrvdtTree: the command browser, the left pane of the main window. One
// root item per shown catalogue category with its commands below, the
// logic-block templates under their category, the e-mail wizard under
// e-mail. Every item carries its catalogue id (Qt::UserRole).
//
// The tree inserts nothing itself: it emits what to insert and the main
// window connects the signals to the macro view. A drag carries the id as
// decimal text (kCatalogueMimeType); whoever takes the drop hands the id to
// InsertItem with its append flag.
//
// orvdt_tree.cpp: filling, selection, insertion. orvdt_tree_menu.cpp: the
// context menu, keys and dragging.
#include <QHash>
#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/catalogue_drag.h"

class COrvdtTree : public QTreeWidget {
    Q_OBJECT

  public:
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr std::uint32_t kLogicBlocksCategoryId = 518;

    // Templates are looked for in the program's directory.
    explicit COrvdtTree(QWidget* parent = nullptr);

    void SetTemplatesDirectory(const QString& directory);
    QString TemplatesPath() const;

    // Rebuilds every item from the catalogue, the shown categories and the
    // templates file.
    void FillTree();
    // Reads the templates file again; done each time the tree's window is
    // activated, so that edits of the file made meanwhile show.
    void RefreshTemplates();

    static int ItemId(const QTreeWidgetItem* item);
    // The item of a category, command, template or the wizard; null if none.
    QTreeWidgetItem* FindItem(int id) const;

    // Emits the insertion for a command, template or wizard id; anything else
    // (a category, a template the file no longer has) inserts nothing.
    void InsertItem(int id, bool append);
    void InsertSelected();
    void HideSelectedCategory();
    // The category manager; the tree is filled again after OK.
    void ShowCategoryManager();

  signals:
    void insertLines(const std::vector<std::string>& lines, bool append);
    void addCommand(const std::string& name, bool append);
    void wizardRequested(int wizardId, bool append);
    // The help text for the selected item: a command's help string, a
    // category's description (templates: that of their category); 0 else.
    void helpStringChosen(std::uint32_t stringId);
    // The help context for F1 and the menu's "Help" (0: the window's own).
    void helpRequested(std::uint32_t helpContext);
    void editTemplatesRequested();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    // Drags copy: a taker that answers "move" must not remove the item.
    Qt::DropActions supportedDropActions() const override;

  private:
    void AddCategories();
    void AddCommands();
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    std::uint32_t HelpStringOf(int id) const;
    std::uint32_t HelpContextOf(int id) const;
    // An item with the category's image, the id and the flags.
    QTreeWidgetItem* NewItem(const QString& text, std::uint32_t categoryId, int id,
                             Qt::ItemFlags flags);

    QString m_templatesDirectory;
    QHash<std::uint32_t, QIcon> m_icons;
};
