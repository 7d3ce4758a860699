// The command browser on the test X server: the tree against the catalogue,
// what a double click, the Insert key and the context menu insert, hiding
// categories (kept in the settings) and the category manager, the templates
// file with its edits, and what a drag carries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "browser/orvdt_tree.h"
#include "browser/templates.h"
#include "common/profile.h"
#include "engine/catalogue.h"
#include "gui_test_support.h"
#include "modal_driver.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

using dialogtest::Click;
using dialogtest::CModalDriver;
using dialogtest::FindButton;
using guitest::kWindowWaitMs;
using testsupport::WriteFile;

namespace {

// Catalogue ids of the items these tests use; the tests check them against the tree and the
// catalogue.
constexpr int kMessageBoxId = 9;
constexpr int kWindowsCategory = 505;
constexpr int kEmailCategory = 521;
constexpr int kEmailWizard = 701;

// The tree with its drag data reachable.
class CTestTree : public COrvdtTree {
  public:
    using COrvdtTree::mimeData;
};

// Everything the tree asked to insert, in order.
struct Insertions {
    // Command names from addCommand, in the order they were emitted.
    std::vector<std::string> commands;
    std::vector<int> wizards;
    // The template lines inserted by each insertLines signal, with their indentation kept.
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::uint32_t> helpStrings;
    int editTemplates = 0;

    // Resets only the three lists the insertion test compares after each way of inserting; the
    // help strings and the template-edit count keep growing.
    void Clear() {
        commands.clear();
        wizards.clear();
        blocks.clear();
    }

    // The lambdas capture this, so this object must outlive the tree; the fixture holds it, while
    // each tree is local to a test body.
    void Watch(COrvdtTree& tree) {
        QObject::connect(&tree, &COrvdtTree::addCommand,
                         [this](const std::string& name, bool) { commands.push_back(name); });
        QObject::connect(&tree, &COrvdtTree::wizardRequested,
                         [this](int id, bool) { wizards.push_back(id); });
        QObject::connect(
            &tree, &COrvdtTree::insertLines,
            [this](const std::vector<std::string>& lines, bool) { blocks.push_back(lines); });
        QObject::connect(&tree, &COrvdtTree::helpStringChosen,
                         [this](std::uint32_t id) { helpStrings.push_back(id); });
        QObject::connect(&tree, &COrvdtTree::editTemplatesRequested, [this] { ++editTemplates; });
    }
};

std::vector<int> ChildIds(const QTreeWidgetItem* parent) {
    std::vector<int> ids;
    for (int i = 0; i < parent->childCount(); ++i)
        ids.push_back(COrvdtTree::ItemId(parent->child(i)));
    return ids;
}

std::vector<int> TopLevelIds(const QTreeWidget& tree) {
    return ChildIds(tree.invisibleRootItem());
}

QStringList ChildNames(const QTreeWidgetItem* parent) {
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i) names << parent->child(i)->text(0);
    return names;
}

QPoint PointOf(COrvdtTree& tree, QTreeWidgetItem* item) {
    // Scrolled first so the item lies inside the viewport; the centre is in viewport coordinates,
    // as the mouse helpers and UseContextMenu expect.
    tree.scrollToItem(item);
    return tree.visualItemRect(item).center();
}

// Opens the context menu at `pos` (viewport coordinates), notes its entries
// and picks `choice` (an empty choice closes it).
QStringList UseContextMenu(COrvdtTree& tree, QPoint pos, const QString& choice = {}) {
    QStringList entries;
    // Sending the event runs the menu's own event loop inside sendEvent, so a 10 ms timer is the
    // only way to reach the open menu from here. Once it finds the menu it stops itself.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            entries << action->text();
            // Matched on the full text, shortcut included after the tab, such as "Add
            // Line\tInsert".
            if (action->text() == choice) chosen = action;
        }
        if (chosen) {
            // Makes the wanted entry active and presses Return, which triggers it the way a
            // keyboard user would.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    poll.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree.viewport(), &event);
    // The list is filled inside the menu's loop and returned once sendEvent comes back. It stays
    // empty if no menu opened.
    return entries;
}

class CommandBrowser : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(guitest::DisplayApplication(), nullptr) << "the test X server cannot be opened";
    }

    // A shown tree reading its templates from the test's directory.
    std::unique_ptr<CTestTree> NewTree(const std::string& templates = "*Loop\nBeep()\n") {
        // Written before the tree exists, so the tree finds the file when it reads its templates.
        // A line starting with '*' names a template, and the lines after it are its body.
        WriteFile(TemplatesFilePath(m_settings.Dir().Path()), templates);
        auto tree = std::make_unique<CTestTree>();
        tree->SetTemplatesDirectory(QString::fromStdString(m_settings.Dir().Path()));
        tree->resize(320, 560);
        m_insertions.Watch(*tree);
        EXPECT_TRUE(guitest::ShowActive(*tree));
        return tree;
    }

    testsupport::IsolatedSettings m_settings;
    Insertions m_insertions;
};

TEST_F(CommandBrowser, FollowsTheCatalogueWithoutObsoleteCommands) {
    auto tree = NewTree();
    std::vector<int> categories;
    for (unsigned i = 0; i < GetCategoryCount(); ++i)
        categories.push_back(static_cast<int>(GetCategoryByIndex(i)->id));
    EXPECT_EQ(TopLevelIds(*tree), categories);
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* category = tree->topLevelItem(row);
        const int categoryId = COrvdtTree::ItemId(category);
        // The logic-blocks category holds templates, not catalogue commands, so it is left out of
        // this comparison.
        if (categoryId == static_cast<int>(COrvdtTree::kLogicBlocksCategoryId)) continue;
        std::vector<int> commands;
        for (unsigned i = 0; i < GetCommandCount(); ++i) {
            const OV_COMMAND* command = GetCommandByIndex(i);
            if (static_cast<int>(command->categoryId) == categoryId && !IsObsolete(command->id))
                commands.push_back(command->id);
        }
        EXPECT_EQ(ChildIds(category), commands) << category->text(0).toStdString();
        for (const int id : ChildIds(category)) EXPECT_FALSE(IsObsolete(id)) << id;
    }
}

TEST_F(CommandBrowser, DoubleClickInsertKeyAndMenuInsert) {
    // The body lines are indented, so the block inserted below must keep the two leading spaces.
    auto tree = NewTree("*Loop\n  While(True())\n  EndWhile\n");
    QTreeWidgetItem* logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    ASSERT_NE(logic, nullptr);
    ASSERT_EQ(logic->childCount(), 1);
    const int templateId = COrvdtTree::ItemId(logic->child(0));
    EXPECT_EQ(templateId, kFirstTemplateId);

    // The window's own Insert shortcut (add a line to the macro) must not
    // take the key from the tree.
    QAction windowInsert;
    windowInsert.setShortcut(Qt::Key_Insert);
    int windowInserts = 0;
    QObject::connect(&windowInsert, &QAction::triggered, [&] { ++windowInserts; });
    tree->addAction(&windowInsert);

    enum class How { kDoubleClick, kInsertKey, kMenu };
    for (const How how : {How::kDoubleClick, How::kInsertKey, How::kMenu}) {
        m_insertions.Clear();
        // Four kinds of item for each way: a command, a wizard, a template and a category. The
        // category is expected to insert nothing, which is why each list ends with one entry.
        for (const int id : {kMessageBoxId, kEmailWizard, templateId, kWindowsCategory}) {
            QTreeWidgetItem* item = tree->FindItem(id);
            ASSERT_NE(item, nullptr) << id;
            const QPoint pos = PointOf(*tree, item);
            if (how == How::kDoubleClick) {
                // As the window system delivers it: a click, then the
                // second press as a double click.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pos);
                QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, pos);
            } else if (how == How::kInsertKey) {
                tree->setCurrentItem(item);
                QTest::keyClick(tree.get(), Qt::Key_Insert);
            } else {
                UseContextMenu(*tree, pos, "Add Line\tInsert");
            }
        }
        const auto what = static_cast<int>(how);
        EXPECT_EQ(m_insertions.commands, std::vector<std::string>{"MessageBox"}) << what;
        EXPECT_EQ(m_insertions.wizards, std::vector<int>{kEmailWizard}) << what;
        EXPECT_EQ(m_insertions.blocks,
                  (std::vector<std::vector<std::string>>{{"  While(True())", "  EndWhile"}}))
            << what;
    }
    EXPECT_EQ(windowInserts, 0);
}

TEST_F(CommandBrowser, ContextMenuFitsTheItem) {
    auto tree = NewTree();
    QTreeWidgetItem* logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    ASSERT_NE(logic, nullptr);
    struct Case {
        int id;
        QStringList entries;
    };
    const Case cases[] = {
        {kMessageBoxId, {"Add Line\tInsert", "Help\tF1"}},
        {kEmailWizard, {"Add Line\tInsert", "Help\tF1"}},
        {kWindowsCategory, {"Hide Category", "Categories..."}},
        {static_cast<int>(COrvdtTree::kLogicBlocksCategoryId),
         {"Hide Category", "Categories...", "Templates..."}},
        {kFirstTemplateId, {"Add Line\tInsert", "Templates..."}},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = tree->FindItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(UseContextMenu(*tree, PointOf(*tree, item)), c.entries) << c.id;
        // The item under the cursor becomes the selected one.
        EXPECT_EQ(tree->currentItem(), item) << c.id;
    }
    // Below the last item: only the category manager.
    tree->collapseAll();
    tree->scrollToTop();
    const QPoint empty(10, tree->viewport()->height() - 5);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    EXPECT_EQ(UseContextMenu(*tree, empty), QStringList{"Categories..."});

    // Choosing Templates... on a template item emits editTemplatesRequested once.
    UseContextMenu(*tree, PointOf(*tree, tree->FindItem(kFirstTemplateId)), "Templates...");
    EXPECT_EQ(m_insertions.editTemplates, 1);
}

TEST_F(CommandBrowser, HiddenCategoriesAreKeptAndTheManagerShowsThemAgain) {
    {
        auto tree = NewTree();
        tree->expandItem(tree->FindItem(kWindowsCategory));
        guitest::SaveScreenshot(*tree, "command-browser");
        // Done in an inner block so the tree is destroyed before the setting is read and a fresh
        // tree is built from it.
        UseContextMenu(*tree, PointOf(*tree, tree->FindItem(kWindowsCategory)), "Hide Category");
        EXPECT_EQ(tree->FindItem(kWindowsCategory), nullptr);
        EXPECT_EQ(tree->FindItem(kMessageBoxId), nullptr);
    }
    // Stored under the category's id; the default 0 differs from the expected 1, so a match proves
    // the value was written.
    EXPECT_EQ(GetProfileInt("Categories", std::to_string(kWindowsCategory), 0), 1);
    auto tree = NewTree();
    EXPECT_EQ(tree->FindItem(kWindowsCategory), nullptr);
    // The new tree reads the setting and leaves out exactly the one hidden category.
    EXPECT_EQ(tree->topLevelItemCount(), static_cast<int>(GetCategoryCount()) - 1);

    // "Hide Advanced" clears only the advanced ones; "Show All" ticks all.
    const auto useManager = [&](const QString& button, bool ok) {
        // Opens the manager from the first category's context menu, presses the named button, then
        // closes with OK or Cancel.
        CModalDriver driver([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Category Manager");
            auto* list = dialog.findChild<QListWidget*>();
            EXPECT_EQ(list->count(), static_cast<int>(GetCategoryCount()));
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == button) Click(b);
            if (button == "Hide Advanced") guitest::SaveScreenshot(dialog, "category-manager");
            Click(FindButton(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        });
        UseContextMenu(*tree, PointOf(*tree, tree->topLevelItem(0)), "Categories...");
        EXPECT_TRUE(driver.Acted());
    };
    useManager("Show All", false);
    // Cancel throws away the Show All ticks, so the category stays hidden.
    EXPECT_EQ(tree->FindItem(kWindowsCategory), nullptr);
    useManager("Show All", true);
    EXPECT_EQ(tree->topLevelItemCount(), static_cast<int>(GetCategoryCount()));
    // The default 1 differs from the expected 0, so the 0 must have been written when OK was
    // pressed.
    EXPECT_EQ(GetProfileInt("Categories", std::to_string(kWindowsCategory), 1), 0);
    useManager("Hide Advanced", true);
    for (unsigned i = 0; i < GetCategoryCount(); ++i) {
        const std::uint32_t id = GetCategoryByIndex(i)->id;
        // The categories that Hide Advanced is expected to hide, listed by id.
        const bool advanced = id == 504 || id == 514 || id == 506 || id == 515 || id == 516 ||
                              id == 517 || id == 510 || id == 520 || id == 513 || id == 522 ||
                              id == 523;
        EXPECT_EQ(tree->FindItem(static_cast<int>(id)) == nullptr, advanced) << id;
        // A default of -1 fails for any category left without a stored value, so every category
        // must have had its choice written.
        EXPECT_EQ(GetProfileInt("Categories", std::to_string(id), -1), advanced ? 1 : 0) << id;
    }
}

// Choices the settings cannot keep are reported, and the manager stays open
// with its ticks.
TEST_F(CommandBrowser, CategoryChoicesThatCannotBeStoredAreReported) {
    auto tree = NewTree();
    // The settings folder's place is taken by a file.
    WriteFile(m_settings.Dir().File("config"), "not a folder");
    // Returns a callback that stores the warning's text and closes it with OK. The QString must
    // outlive the driver that holds the callback.
    const auto expectWarning = [](QString& text) {
        return [&text](QDialog& box) {
            text = qobject_cast<QMessageBox*>(&box)->text();
            Click(qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok));
        };
    };
    QString hideFailure;
    {
        CModalDriver driver(expectWarning(hideFailure));
        UseContextMenu(*tree, PointOf(*tree, tree->FindItem(kWindowsCategory)), "Hide Category");
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_NE(hideFailure.indexOf("could not"), -1) << hideFailure.toStdString();
    // A choice that could not be stored leaves the category shown.
    EXPECT_NE(tree->FindItem(kWindowsCategory), nullptr);

    QString managerFailure;
    bool stayedOpen = false;
    std::unique_ptr<CModalDriver> warningDriver;
    CModalDriver driver([&](QDialog& dialog) {
        dialog.findChild<QListWidget*>()->item(0)->setCheckState(Qt::Unchecked);
        // Made before OK is clicked, so it is ready for the warning that OK opens on top of the
        // manager. It is declared outside so it lives on after this callback returns.
        warningDriver = std::make_unique<CModalDriver>(expectWarning(managerFailure));
        Click(FindButton(dialog, QDialogButtonBox::Ok));
        // Read after the warning was answered: the manager must still be open, with the first
        // entry still unticked.
        stayedOpen = dialog.isVisible() &&
                     dialog.findChild<QListWidget*>()->item(0)->checkState() == Qt::Unchecked;
        Click(FindButton(dialog, QDialogButtonBox::Cancel));
    });
    tree->ShowCategoryManager();
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(managerFailure.indexOf("could not"), -1) << managerFailure.toStdString();
}

TEST_F(CommandBrowser, TemplatesFollowTheirFile) {
    // "notes" comes before the first '*' line, so it names no template; only First and Second
    // appear.
    auto tree = NewTree("notes\n*First\nBeep()\n*Second\n");
    QTreeWidgetItem* logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    EXPECT_EQ(ChildNames(logic), (QStringList{"First", "Second"}));
    tree->expandItem(logic);
    tree->scrollToItem(logic->child(1));
    guitest::SaveScreenshot(*tree, "command-browser-templates");
    // An edit shows when the window is activated again; an id the file no
    // longer has inserts nothing.
    WriteFile(TemplatesFilePath(m_settings.Dir().Path()), "*Only\nDelay(1)\n");
    // Activating another window and then the tree again makes the tree read the rewritten file.
    QWidget other;
    other.resize(200, 100);
    ASSERT_TRUE(guitest::ShowActive(other));
    ASSERT_TRUE(guitest::ShowActive(*tree));
    logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    EXPECT_EQ(ChildNames(logic), QStringList{"Only"});
    other.close();
    // After the rewrite the file holds one template, so the id after the first one inserts
    // nothing, and the first id inserts the new body "Delay(1)".
    tree->InsertItem(kFirstTemplateId + 1, false);
    tree->InsertItem(kFirstTemplateId, true);
    EXPECT_EQ(m_insertions.blocks, (std::vector<std::vector<std::string>>{{"Delay(1)"}}));

    // More templates than ids: the rest is left out with a note, and the
    // e-mail wizard stays the only item of its id.
    std::string many;
    // 101 templates are written, more than the tree gives ids to.
    for (int i = 0; i < 101; ++i) many += "*T" + std::to_string(i) + "\nBeep()\n";
    WriteFile(TemplatesFilePath(m_settings.Dir().Path()), many);
    tree->RefreshTemplates();
    logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    // kMaxTemplates templates plus a last child, the note about the rest, which has no flags and
    // cannot be selected, inserted or dragged.
    ASSERT_EQ(logic->childCount(), static_cast<int>(kMaxTemplates) + 1);
    EXPECT_EQ(logic->child(logic->childCount() - 1)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(COrvdtTree::ItemId(tree->FindItem(kEmailWizard)->parent()), kEmailCategory);
    // No template may carry a wizard's id, so the e-mail wizard keeps its own item under the
    // e-mail category.
    for (int i = 0; i < logic->childCount(); ++i)
        EXPECT_FALSE(IsWizardId(COrvdtTree::ItemId(logic->child(i)))) << i;
    tree->InsertItem(kEmailWizard, false);
    EXPECT_EQ(m_insertions.wizards, std::vector<int>{kEmailWizard});
    // The wizard's id adds one wizard request and no block; the only block is still the "Delay(1)"
    // one.
    EXPECT_EQ(m_insertions.blocks.size(), 1u);

    // A file that cannot be read says so in the tree.
    const std::string path = TemplatesFilePath(m_settings.Dir().Path());
    std::filesystem::remove(path);
    // A folder in place of the file makes reading fail; the tree then shows one child whose text
    // reports it.
    std::filesystem::create_directory(path);
    tree->RefreshTemplates();
    logic = tree->FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId));
    ASSERT_EQ(logic->childCount(), 1);
    EXPECT_NE(logic->child(0)->text(0).indexOf("cannot be read"), -1)
        << logic->child(0)->text(0).toStdString();
}

// The templates installed with the program are found wherever the program
// is started from.
TEST_F(CommandBrowser, DefaultTemplatesComeFromTheProgramDirectory) {
    const testsupport::TempDir elsewhere;
    WriteFile(TemplatesFilePath(elsewhere.Path()), "*Not these\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is changed only while the tree is built and is put back at once, so the
    // tree must not read "Not these" from it.
    std::filesystem::current_path(elsewhere.Path());
    COrvdtTree tree;
    std::filesystem::current_path(before);
    // The installed file must hold templates, or comparing names would pass on two empty lists.
    const TemplatesFile shipped = ReadTemplatesFile(INSTALLED_TEMPLATES);
    ASSERT_FALSE(shipped.templates.empty());
    QStringList names;
    for (const MacroTemplate& t : shipped.templates) names << QString::fromStdString(t.name);
    EXPECT_EQ(ChildNames(tree.FindItem(static_cast<int>(COrvdtTree::kLogicBlocksCategoryId))),
              names);
}

TEST_F(CommandBrowser, HelpTextAndDragFollowTheItem) {
    auto tree = NewTree();
    const OV_COMMAND* messageBox = GetCommandById(kMessageBoxId);
    const std::uint32_t logicText =
        GetCategoryById(COrvdtTree::kLogicBlocksCategoryId)->descriptionStringId;
    struct Case {
        int id;
        std::uint32_t helpString;
        std::optional<QByteArray> dragged;
    };
    const Case cases[] = {
        {kMessageBoxId, messageBox->helpStringId, "9"},
        {kWindowsCategory, GetCategoryById(kWindowsCategory)->descriptionStringId, std::nullopt},
        {kFirstTemplateId, logicText, "601"},
        {kEmailWizard, GetCommandById(kEmailWizard)->helpStringId, "701"},
    };
    // Only ever a copy: a taker answering "move" would take the item away.
    EXPECT_EQ(tree->model()->supportedDragActions(), Qt::CopyAction);
    for (const Case& c : cases) {
        QTreeWidgetItem* item = tree->FindItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        tree->setCurrentItem(item);
        // Making an item current emits helpStringChosen; the latest id must match the item, and a
        // template shows its category's description.
        ASSERT_FALSE(m_insertions.helpStrings.empty());
        EXPECT_EQ(m_insertions.helpStrings.back(), c.helpString) << c.id;
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsDragEnabled), c.dragged.has_value()) << c.id;
        // Categories cannot be dragged and give no data. Draggable items carry their id as decimal
        // text under kCatalogueMimeType, such as "9" for the message box.
        std::unique_ptr<QMimeData> data(tree->mimeData({item}));
        EXPECT_EQ(data != nullptr, c.dragged.has_value()) << c.id;
        if (data && c.dragged) {
            EXPECT_EQ(data->data(kCatalogueMimeType), *c.dragged) << c.id;
        }
    }
}

}  // namespace
