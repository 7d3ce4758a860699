// The choosers through the host: list, printers, drives, date and time, the
// variables list, the directory and file choosers.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "offscreen_host.h"
#include "support/temp_dir.h"

namespace {

using dialogtest::CModalDriver;
using dialogtest::FindButton;
using B = QDialogButtonBox;

// Three list entries shared by the list tests; chosen answers are indices into it.
const std::vector<std::string> kItems = {"alpha", "beta", "gamma"};

// Collects the header label of each column, for checking column titles.
std::vector<std::string> HeaderOf(QTreeWidget& tree) {
    std::vector<std::string> labels;
    for (int column = 0; column < tree.columnCount(); ++column)
        labels.push_back(tree.headerItem()->text(column).toStdString());
    return labels;
}

// Reads the tree's top-level rows as text, one inner vector per row, column by column.
std::vector<std::vector<std::string>> RowsOf(QTreeWidget& tree) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < tree.topLevelItemCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < tree.columnCount(); ++column)
            rows.back().push_back(tree.topLevelItem(row)->text(column).toStdString());
    }
    return rows;
}

TEST(ChooseFromListTest, OkWithoutSelectionStaysOpenThenTakesTheSelectedEntry) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // Each test sets up a CModalDriver before calling the host, and its function works the dialog
    // that call opens; the host call answers once the function has closed it.
    CModalDriver driver([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick"));
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("gamma"));
        // Ok with nothing selected must leave the dialog open, checked straight after the click.
        dialogtest::Click(FindButton(dialog, B::Ok));
        EXPECT_TRUE(dialog.isVisible());
        dialogtest::ClickRow(*list, 1);
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    // The index of the chosen row, 1, comes back through chosen.
    EXPECT_EQ(host.ChooseFromList("Which one?", "Pick", kItems, chosen), kIdOk);
    EXPECT_EQ(chosen, 1);
}

TEST(ChooseFromListTest, DoubleClickTakesTheEntry) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // A double-click accepts the row without pressing Ok.
    CModalDriver driver(
        [](QDialog& dialog) { dialogtest::DoubleClickRow(*dialog.findChild<QListWidget*>(), 2); });
    int chosen = -1;
    EXPECT_EQ(host.ChooseFromList("Which one?", "Pick", kItems, chosen), kIdOk);
    EXPECT_EQ(chosen, 2);
}

TEST(ChooseFromListTest, CancelLeavesTheChoiceAsItWas) {
    IDialogHost& host = dialogtest::OffscreenHost();
    CModalDriver driver([](QDialog& dialog) {
        dialogtest::ClickRow(*dialog.findChild<QListWidget*>(), 0);
        dialogtest::Click(FindButton(dialog, B::Cancel));
    });
    // 7 is not a valid index of kItems, so any write on cancel would show even though row 0 was
    // clicked.
    int chosen = 7;
    EXPECT_EQ(host.ChooseFromList("Which one?", "Pick", kItems, chosen), kIdCancel);
    EXPECT_EQ(chosen, 7);
}

TEST(ChoosePrinterTest, EnterTakesThePreselectedDefault) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // Return accepts the preselected default, index 2, with no click at all.
    CModalDriver driver(
        [](QDialog& dialog) { QTest::keyClick(dialog.findChild<QTreeWidget*>(), Qt::Key_Return); });
    int chosen = -1;
    EXPECT_EQ(host.ChoosePrinter("Print on:", "Printers", {"Office", "Basement", "PDF"}, 2, chosen),
              kIdOk);
    EXPECT_EQ(chosen, 2);
}

TEST(ChoosePrinterTest, DefaultIsPreselectedAndOkTakesIt) {
    IDialogHost& host = dialogtest::OffscreenHost();
    const std::vector<std::string> printers = {"Office", "Basement", "PDF"};
    // The title argument "Printers" becomes the only column's header, and default index 1 is
    // selected on opening.
    CModalDriver driver([](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(HeaderOf(*tree), std::vector<std::string>{"Printers"});
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->text(0), QStringLiteral("Basement"));
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    EXPECT_EQ(host.ChoosePrinter("Print on:", "Printers", printers, 1, chosen), kIdOk);
    EXPECT_EQ(chosen, 1);
}

TEST(ChoosePrinterTest, WithoutDefaultOkWaitsAndDoubleClickTakes) {
    IDialogHost& host = dialogtest::OffscreenHost();
    const std::vector<std::string> printers = {"Office", "Basement", "PDF"};
    // A default of -1 selects nothing, so Ok waits and the double-click on row 2 is what accepts.
    CModalDriver driver([](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        dialogtest::Click(FindButton(dialog, B::Ok));
        EXPECT_TRUE(dialog.isVisible());
        dialogtest::DoubleClickRow(*tree, 2);
    });
    int chosen = -1;
    EXPECT_EQ(host.ChoosePrinter("Print on:", "Printers", printers, -1, chosen), kIdOk);
    EXPECT_EQ(chosen, 2);
}

TEST(ChooseDriveTest, ShowsOneRowPerDriveAndTakesTheChosenOne) {
    IDialogHost& host = dialogtest::OffscreenHost();
    const std::vector<DriveRow> drives = {
        {"C:", "Fixed"}, {"D:", "CD-ROM"}, {"N:", "(no connection)"}};
    // Unlike the printer chooser, the headers are "Drive" and "Status" rather than the title
    // "Drives", the first column is 50 wide, and each DriveRow gives one row of name and status.
    CModalDriver driver([](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(HeaderOf(*tree), (std::vector<std::string>{"Drive", "Status"}));
        EXPECT_EQ(tree->columnWidth(0), 50);
        EXPECT_EQ(RowsOf(*tree),
                  (std::vector<std::vector<std::string>>{
                      {"C:", "Fixed"}, {"D:", "CD-ROM"}, {"N:", "(no connection)"}}));
        dialogtest::ClickRow(*tree, 2);
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    EXPECT_EQ(host.ChooseDrive("Drive:", "Drives", drives, chosen), kIdOk);
    EXPECT_EQ(chosen, 2);
}

TEST(ShowVariablesTest, ListsNameAndValueOfEachVariable) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // Includes a non-ASCII value and an empty one, both shown as given.
    const std::vector<VariableRow> variables = {
        {"%count%", "3"}, {"%name%", "Grüße"}, {"%empty%", ""}};
    // ShowVariables answers nothing, so this flag is what proves the dialog was opened.
    bool shown = false;
    CModalDriver driver([&shown](QDialog& dialog) {
        shown = true;
        auto* tree = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        // The list is shown modally, with a first column 100 wide.
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(HeaderOf(*tree), (std::vector<std::string>{"Variable", "Value"}));
        EXPECT_EQ(tree->columnWidth(0), 100);
        EXPECT_EQ(RowsOf(*tree), (std::vector<std::vector<std::string>>{
                                     {"%count%", "3"}, {"%name%", "Grüße"}, {"%empty%", ""}}));
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    host.ShowVariables(variables);
    EXPECT_TRUE(shown);
}

// One run of the date-time chooser: which parts are asked for, which pickers should be enabled,
// and the moment expected back.
struct DateTimeCase {
    DateTimeParts parts;
    bool dateEnabled;
    bool timeEnabled;
    DialogDateTime answer;  // after picking 2031-07-09 06:05:04 where enabled
};

TEST(ChooseDateTimeTest, PartsEnableTheirPickersAndOnlyThoseChange) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // A leap day at 23:59:58, so every field differs from the picked moment.
    const DialogDateTime given{2024, 2, 29, 23, 59, 58};
    const DateTimeCase cases[] = {
        {DateTimeParts::kDateAndTime, true, true, {2031, 7, 9, 6, 5, 4}},
        {DateTimeParts::kDateOnly, true, false, {2031, 7, 9, 23, 59, 58}},
        {DateTimeParts::kTimeOnly, false, true, {2024, 2, 29, 6, 5, 4}},
    };
    // Both pickers start at the given moment whatever the parts; a disabled one keeps it, so date
    // only answers 2031-07-09 23:59:58 and time only answers 2024-02-29 06:05:04.
    for (const DateTimeCase& c : cases) {
        // Names the parts value in failure output.
        SCOPED_TRACE(static_cast<int>(c.parts));
        CModalDriver driver([&c](QDialog& dialog) {
            auto* date = dialog.findChild<QDateEdit*>();
            auto* time = dialog.findChild<QTimeEdit*>();
            ASSERT_TRUE(date && time);
            EXPECT_EQ(date->date(), QDate(2024, 2, 29));
            EXPECT_EQ(time->time(), QTime(23, 59, 58));
            EXPECT_EQ(date->isEnabled(), c.dateEnabled);
            EXPECT_EQ(time->isEnabled(), c.timeEnabled);
            if (date->isEnabled()) date->setDate(QDate(2031, 7, 9));
            if (time->isEnabled()) time->setTime(QTime(6, 5, 4));
            dialogtest::Click(FindButton(dialog, B::Ok));
        });
        // chosen goes in as the starting moment and comes back changed.
        DialogDateTime chosen = given;
        EXPECT_EQ(host.ChooseDateTime("When?", "Schedule", c.parts, chosen), kIdOk);
        const DialogDateTime& want = c.answer;
        EXPECT_EQ((std::vector<int>{chosen.year, chosen.month, chosen.day, chosen.hour,
                                    chosen.minute, chosen.second}),
                  (std::vector<int>{want.year, want.month, want.day, want.hour, want.minute,
                                    want.second}));
    }
}

TEST(ChooseDateTimeTest, CancelLeavesTheMomentAsGiven) {
    IDialogHost& host = dialogtest::OffscreenHost();
    CModalDriver driver([](QDialog& dialog) {
        // The date is changed before Cancel, yet the year and month stay as given.
        dialog.findChild<QDateEdit*>()->setDate(QDate(2031, 7, 9));
        dialogtest::Click(FindButton(dialog, B::Cancel));
    });
    DialogDateTime chosen{2024, 2, 29, 23, 59, 58};
    EXPECT_EQ(host.ChooseDateTime("When?", "Schedule", DateTimeParts::kDateAndTime, chosen),
              kIdCancel);
    EXPECT_EQ(chosen.year, 2024);
    EXPECT_EQ(chosen.month, 2);
}

TEST(ChooseDirectoryTest, StartsAtTheGivenDirectoryAndAnswersTheChosenOne) {
    IDialogHost& host = dialogtest::OffscreenHost();
    testsupport::TempDir temp;
    const QString sub = QString::fromStdString(temp.File("reports"));
    // Creates reports under the temporary directory so the dialog can move into it.
    ASSERT_TRUE(QDir().mkpath(sub));
    CModalDriver driver([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        // The dialog is a QFileDialog in directory mode, opened at the given path.
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Select Directory"));
        EXPECT_EQ(files->directory().absolutePath(), QString::fromStdString(temp.Path()));
        EXPECT_EQ(files->fileMode(), QFileDialog::Directory);
        files->setDirectory(sub);
        dialog.accept();  // QFileDialog's own check of the choice runs
    });
    std::string chosen;
    EXPECT_EQ(host.ChooseDirectory(temp.Path(), chosen), kIdOk);
    // The answer is the absolute path of the directory the dialog was moved to.
    EXPECT_EQ(chosen, sub.toStdString());
}

TEST(ChooseFileTest, FiltersByTheMaskAndAnswersTheFullPath) {
    IDialogHost& host = dialogtest::OffscreenHost();
    testsupport::TempDir temp;
    testsupport::WriteFile(temp.File("notes.txt"), "x");
    testsupport::WriteFile(temp.File("other.log"), "y");
    // A mask becomes one "Special Files" name filter, with the semicolon between patterns turned
    // into a space.
    const std::pair<std::string, QString> masks[] = {
        {"*.txt", QStringLiteral("Special Files (*.txt)")},
        {"*.txt;*.log", QStringLiteral("Special Files (*.txt *.log)")},
    };
    for (const auto& maskAndFilter : masks) {
        const std::string& mask = maskAndFilter.first;
        const QString& filter = maskAndFilter.second;
        SCOPED_TRACE(mask);
        CModalDriver driver([&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->nameFilters(), QStringList{filter});
            EXPECT_EQ(files->directory().absolutePath(), QString::fromStdString(temp.Path()));
            // fileNameEdit is the name field of Qt's own file dialog widget; a bare name typed
            // there is taken in the current directory.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("notes.txt"));
            dialog.accept();  // QFileDialog's own check of the choice runs
        });
        std::string chosen;
        EXPECT_EQ(host.ChooseFile(temp.Path(), mask, chosen), kIdOk);
        // The answer is the full path, directory and name joined.
        EXPECT_EQ(chosen, temp.File("notes.txt"));
    }
}

TEST(ChooseFileTest, CancelAnswersCancel) {
    IDialogHost& host = dialogtest::OffscreenHost();
    testsupport::TempDir temp;
    // Rejecting answers kIdCancel and leaves chosen as it was.
    CModalDriver driver([](QDialog& dialog) { dialog.reject(); });
    std::string chosen = "kept";
    EXPECT_EQ(host.ChooseFile(temp.Path(), "*.txt", chosen), kIdCancel);
    EXPECT_EQ(chosen, "kept");
}

}  // namespace
