// The macro view on the test X server, driven with key presses and mouse
// clicks as a person drives it: line commands by their keys, the Edit Line
// box, the clipboard, dragging lines, and the look of a coloured macro.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "app/editor_settings.h"
#include "modal_driver.h"
#include "view/manual_edit_dialog.h"
#include "view/view_commands.h"
#include "view_test_window.h"
#include "wizard/edit_dlg.h"

namespace {

using Lines = std::vector<std::string>;
using viewtest::ViewWindow;

// Each test gets a fresh window, built only after the dialog host is installed and the platform is
// confirmed as xcb; an ASSERT in SetUp ends the test before its body runs.
class ViewOnDisplay : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(viewtest::StartDisplay()) << "the test X server cannot be opened";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        window = std::make_unique<ViewWindow>();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<ViewWindow> window;
};

// One row of the key table: selected -1 means no row is clicked, and selectedAfter is the view's
// CurrentLine once every key was pressed.
struct KeyCase {
    const char* name;
    Lines lines;
    int selected;
    std::vector<QKeySequence> keys;
    Lines expected;
    int selectedAfter;
};

TEST_F(ViewOnDisplay, LineCommandsByTheirKeys) {
    const Lines abc = {"A()", "B()", "C()"};
    // Ctrl+Right adds three spaces per press, as the indent case shows: two presses put six spaces
    // before A(). The move cases show the selection following its line, e.g. F8 on row 0 ends on
    // row 1.
    const KeyCase cases[] = {
        {"Delete the last line", abc, 2, {Qt::Key_Delete}, {"A()", "B()"}, 1},
        {"Ctrl+D, then Ctrl+Z puts it back",
         abc,
         1,
         {Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_Z},
         abc,
         1},
        {"Undo with Alt+Backspace after deleting the last",
         abc,
         2,
         {Qt::Key_Delete, Qt::ALT | Qt::Key_Backspace},
         abc,
         2},
        {"Duplicate", abc, 1, {Qt::CTRL | Qt::SHIFT | Qt::Key_A}, {"A()", "B()", "B()", "C()"}, 1},
        {"F7 moves up", abc, 2, {Qt::Key_F7}, {"A()", "C()", "B()"}, 1},
        {"F7 on the first line does nothing", abc, 0, {Qt::Key_F7}, abc, 0},
        {"F8 moves down", abc, 0, {Qt::Key_F8}, {"B()", "A()", "C()"}, 1},
        {"Alt+U and Alt+W", abc, 1, {Qt::ALT | Qt::Key_U, Qt::ALT | Qt::Key_W}, abc, 1},
        {"Ctrl+Right indents twice",
         abc,
         0,
         {Qt::CTRL | Qt::Key_Right, Qt::CTRL | Qt::Key_Right},
         {"      A()", "B()", "C()"},
         0},
        {"Ctrl+Left unindents", {"  A()"}, 0, {Qt::CTRL | Qt::Key_Left}, {"A()"}, 0},
        {"Ctrl+Left leaves a tab", {"\tA()"}, 0, {Qt::CTRL | Qt::Key_Left}, {"\tA()"}, 0},
        {"Ctrl+M comments", {"   Beep()"}, 0, {Qt::CTRL | Qt::Key_M}, {"   // Beep()"}, 0},
        {"Ctrl+M twice gives the line back",
         {"   Beep()"},
         0,
         {Qt::CTRL | Qt::Key_M, Qt::CTRL | Qt::Key_M},
         {"   Beep()"},
         0},
        {"Ctrl+M without lines adds a comment", {}, -1, {Qt::CTRL | Qt::Key_M}, {"// comment"}, 0},
        {"Ctrl+B inserts a blank line",
         abc,
         1,
         {Qt::CTRL | Qt::Key_B},
         {"A()", "", "B()", "C()"},
         1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Load replaces the lines and clears the modified flag, so no case inherits the previous
        // case's state.
        window->Load(c.lines);
        if (c.selected >= 0) window->Select(c.selected);
        for (const QKeySequence& key : c.keys) window->Press(key);
        EXPECT_EQ(window->Document().m_lines, c.expected);
        EXPECT_EQ(window->View().CurrentLine(), c.selectedAfter);
        // Modified is checked only where the lines changed; a case that ends as it began, like an
        // undo, makes no claim about the flag.
        if (c.expected != c.lines) EXPECT_TRUE(window->Document().IsModified());
    }
}

TEST_F(ViewOnDisplay, ButtonsCarryTheirTooltipsAndRunTheirCommands) {
    window->Load({"A()", "B()"});
    window->Select(1);
    // Buttons are found by the object name "button" followed by the command id; a command with an
    // empty tooltip is skipped.
    for (const ViewCommand& command : ViewCommands()) {
        if (!*command.tooltip) continue;
        auto* button =
            window->View().findChild<QToolButton*>(QStringLiteral("button%1").arg(command.id));
        ASSERT_NE(button, nullptr) << command.tooltip;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(command.tooltip));
        EXPECT_FALSE(button->icon().isNull()) << command.tooltip;
    }
    auto* moveUp =
        window->View().findChild<QToolButton*>(QStringLiteral("button%1").arg(kIdMoveUp));
    // Row 1 is selected, so the click moves B() above A().
    QTest::mouseClick(moveUp, Qt::LeftButton);
    EXPECT_EQ(window->Document().m_lines, (Lines{"B()", "A()"}));
    EXPECT_FALSE(moveUp->isEnabled());  // now on the first line
}

// Answers the Command Wizard: checks the command and parameter it shows,
// then sets the command and parameter 1 (or presses Escape when `command`
// is null) and presses Enter.
dialogtest::CModalDriver AnswerWizard(const QString& shownCommand, const QString& shownParameter,
                                      const char* command, const char* parameter) {
    // The lambda captures by value because it runs later, from the dialog's modal loop, after this
    // function has returned. An empty shownCommand skips the checks of what the wizard shows, as
    // when inserting a new line.
    return dialogtest::CModalDriver([=](QDialog& box) {
        EXPECT_TRUE(viewtest::WaitActive(box));
        auto* wizard = dynamic_cast<CEditDlg*>(&box);
        // A box of another type fails the test and is left unanswered.
        ASSERT_NE(wizard, nullptr) << box.windowTitle().toStdString();
        if (!shownCommand.isEmpty()) {
            EXPECT_EQ(wizard->CommandBox()->currentText(), shownCommand);
            EXPECT_EQ(wizard->Row(1).Text(), shownParameter);
        }
        if (!command) {
            viewtest::PressInDialog(box, Qt::Key_Escape);
            return;
        }
        // MatchFixedString compares without regard to case; a name not in the list gives index -1,
        // which leaves no command selected.
        wizard->CommandBox()->setCurrentIndex(
            wizard->CommandBox()->findText(QString::fromLatin1(command), Qt::MatchFixedString));
        wizard->Row(1).SetText(QString::fromLatin1(parameter));
        viewtest::PressInDialog(box, Qt::Key_Return);
    });
}

TEST_F(ViewOnDisplay, AddAndEditThroughTheCommandWizard) {
    window->Load({"If(1)", "      Beep()", "EndIf"});
    window->Select(2);
    {
        // Inserted in front of the selection with the indent of the line above.
        auto driver = AnswerWizard({}, {}, "Delay", "5");
        // Each driver lives in its own block, so only one waits for a dialog at a time; Insert
        // adds the wizard's line in front of row 2.
        window->Press(Qt::Key_Insert);
        EXPECT_TRUE(window->Answered(driver));
    }
    EXPECT_EQ(window->Document().m_lines,
              (Lines{"If(1)", "      Beep()", "      Delay(5)", "EndIf"}));
    EXPECT_EQ(window->View().CurrentLine(), 2);
    {
        // Edit shows the line's command and values and keeps the indent.
        auto driver = AnswerWizard("Delay", "5", "Delay", "7");
        // Return on the list opens the same wizard on the current line, showing Delay and 5 taken
        // from it.
        window->Press(Qt::Key_Return);
        EXPECT_TRUE(window->Answered(driver));
    }
    EXPECT_EQ(window->Document().m_lines[2], "      Delay(7)");
    {
        auto driver = AnswerWizard("Delay", "7", nullptr, nullptr);
        // F2 opens it too; the driver presses Escape, so the line must stay as it was.
        window->Press(Qt::Key_F2);
        EXPECT_TRUE(window->Answered(driver));
    }
    EXPECT_EQ(window->Document().m_lines[2], "      Delay(7)");
}

TEST_F(ViewOnDisplay, ManualEditRefusesABadLineAndOffersItAgainAsTyped) {
    window->Load({"Beep()"});
    window->Select(0);
    // Each driver answers one dialog and sets up the one for the next.
    std::vector<std::unique_ptr<dialogtest::CModalDriver>> drivers;
    // Drivers are kept as unique_ptr so each keeps its address while the vector grows from inside
    // a running driver's action.
    const auto then = [&drivers](dialogtest::CModalDriver::Action action) {
        drivers.push_back(std::make_unique<dialogtest::CModalDriver>(std::move(action)));
    };
    QString reshown;
    then([&](QDialog& box) {
        EXPECT_TRUE(viewtest::WaitActive(box));
        auto* edit = box.findChild<QLineEdit*>(QString::fromLatin1(kLineEditObjectName));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Beep()"));
        edit->selectAll();
        dialogtest::Type(edit, QStringLiteral("NoSuchCommand(1)"));
        viewtest::PressInDialog(box, Qt::Key_Return);
        // The next driver is registered before Return is pressed, so it is already watching when
        // the error box opens.
        then([&](QDialog& dialog) {
            EXPECT_TRUE(viewtest::WaitActive(dialog));
            auto* message = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), QString::fromLatin1(kSyntaxFailedText));
            EXPECT_EQ(message->icon(), QMessageBox::Critical);
            viewtest::PressInDialog(dialog, Qt::Key_Return);
            // After the error box, the edit box is offered again and must hold the text as typed,
            // not the document's line.
            then([&](QDialog& again) {
                EXPECT_TRUE(viewtest::WaitActive(again));
                auto* field = again.findChild<QLineEdit*>(QString::fromLatin1(kLineEditObjectName));
                ASSERT_NE(field, nullptr);
                reshown = field->text();
                viewtest::PressInDialog(again, Qt::Key_Escape);
            });
        });
    });
    window->Press(Qt::CTRL | Qt::Key_Return);
    // Waits for the whole chain: three drivers and the last one done; Answered then waits for the
    // window to get the keyboard back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drivers.size() == 3 && drivers.back()->Acted(); },
                                viewtest::kWaitMs));
    ASSERT_EQ(drivers.size(), 3u);
    EXPECT_TRUE(window->Answered(*drivers.back()));
    EXPECT_EQ(reshown, QStringLiteral("NoSuchCommand(1)"));
    // Escape on the re-shown box leaves the document as loaded and not modified.
    EXPECT_EQ(window->Document().m_lines, (Lines{"Beep()"}));
    EXPECT_FALSE(window->Document().IsModified());
}

TEST_F(ViewOnDisplay, ClipboardCopiesWithoutIndentAndPastesLines) {
    window->Load({"If(1)", "   Beep()", "EndIf"});
    window->Select(1);
    window->Press(Qt::CTRL | Qt::Key_C);
    // Copying row 1 drops its three-space indent; pasting it in front of EndIf gives the pasted
    // line three spaces again.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Beep()"));
    window->Select(2);
    window->Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(window->Document().m_lines, (Lines{"If(1)", "   Beep()", "   Beep()", "EndIf"}));

    // Two lines pasted at row 0 go in front of it, and the current line becomes the last one
    // pasted, row 1.
    QGuiApplication::clipboard()->setText(QStringLiteral("Delay(1)\nDelay(2)"));
    window->Select(0);
    window->Press(Qt::SHIFT | Qt::Key_Insert);
    EXPECT_EQ(window->Document().m_lines[0], "Delay(1)");
    EXPECT_EQ(window->Document().m_lines[1], "Delay(2)");
    EXPECT_EQ(window->View().CurrentLine(), 1);

    // Row 2 is now If(1) of six lines; cutting it leaves five, and Ctrl+Z puts it back at row 2.
    window->Select(2);
    window->Press(Qt::CTRL | Qt::Key_X);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("If(1)"));
    EXPECT_EQ(window->Document().m_lines.size(), 5u);
    window->Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->Document().m_lines[2], "If(1)");
}

TEST_F(ViewOnDisplay, DraggingALineMovesIt) {
    window->Load({"A()", "B()", "C()", "D()", "E()"});
    QWidget* viewport = static_cast<QAbstractItemView&>(window->List()).viewport();
    const QPoint from = window->RowCentre(0);
    const QPoint to = window->RowCentre(3);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The first move goes just past the drag distance so that a drag has started before the
    // pointer reaches D's row.
    QTest::mouseMove(viewport, from + QPoint(0, QApplication::startDragDistance() + 1));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // Dropped on D: in front of it.
    EXPECT_EQ(window->Document().m_lines, (Lines{"B()", "C()", "A()", "D()", "E()"}));
    // A() left row 0, so dropping it in front of D puts it at row 2 of the new order.
    EXPECT_EQ(window->View().CurrentLine(), 2);
    EXPECT_TRUE(window->Document().IsModified());
}

TEST_F(ViewOnDisplay, TestLineOnlyForTestableCommands) {
    // Beep() can be tested alone; the Goto line and the label line cannot, so the action is
    // disabled on them.
    window->Load({"Beep()", "Goto(Here)", ":Here"});
    QAction& test = window->Command(kIdTestLine);
    window->Select(0);
    EXPECT_TRUE(test.isEnabled());
    window->Select(1);
    EXPECT_EQ(window->View().CurrentLine(), 1);
    EXPECT_FALSE(test.isEnabled());
    window->Select(2);
    EXPECT_EQ(window->View().CurrentLine(), 2);
    EXPECT_FALSE(test.isEnabled());
    // With the label row selected, the help pane describes labels.
    auto* help = window->View().findChild<QPlainTextEdit*>(QStringLiteral("helpText"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->toPlainText().startsWith(QStringLiteral("Labels identify points")))
        << help->toPlainText().toStdString();
}

}  // namespace

namespace {

TEST_F(ViewOnDisplay, RightClickOffersTheLineCommandsWithEditFirstChoice) {
    window->Load({"A()", "B()"});
    QMenu* shown = nullptr;
    // A timer checks every 10 ms for the popup, since the menu appears from the click's event
    // handling and not from a call the test makes; closing it lets the test go on.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        shown = menu;
        EXPECT_EQ(menu->defaultAction(), &window->Command(kIdEditLine));
        EXPECT_TRUE(menu->actions().contains(&window->Command(kIdPaste)));
        menu->close();
    });
    poll.start(10);
    QWidget* viewport = static_cast<QAbstractItemView&>(window->List()).viewport();
    // The window system makes the context-menu request from a real click.
    const QPoint at = viewport->mapToGlobal(window->RowCentre(1));
    const std::string click = "xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                              std::to_string(at.y()) + " click 3";
    // A non-zero exit status, for example when xdotool is not installed, fails the test.
    ASSERT_EQ(std::system(click.c_str()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown != nullptr; }, viewtest::kWaitMs));
}

TEST_F(ViewOnDisplay, AHundredThousandLinesOpenScrollAndEdit) {
    constexpr int kLines = 100000;
    Lines lines;
    lines.reserve(kLines);
    // The lines run from Delay(0) to Delay(99999).
    for (int i = 0; i < kLines; ++i) lines.push_back("Delay(" + std::to_string(i) + ")");
    window->Load(lines);
    EXPECT_EQ(window->View().CurrentLine(), 0);
    window->Press(Qt::CTRL | Qt::Key_End);
    EXPECT_EQ(window->View().CurrentLine(), kLines - 1);
    // Deleting the last line leaves 99999 lines, with the selection on the new last one, row
    // 99998.
    window->Press(Qt::Key_Delete);
    EXPECT_EQ(window->Document().m_lines.size(), static_cast<std::size_t>(kLines - 1));
    EXPECT_EQ(window->View().CurrentLine(), kLines - 2);
    window->Press(Qt::CTRL | Qt::Key_Home);
    // Only a move away from row 0 is checked; how far PageDown goes depends on how many rows fit
    // in the window.
    window->Press(Qt::Key_PageDown);
    EXPECT_GT(window->View().CurrentLine(), 0);
}

TEST_F(ViewOnDisplay, LabelOpensTheWizardOnLabel) {
    window->Load({"Beep()"});
    window->Select(0);
    auto driver = AnswerWizard("Label", "", "Label", "Again");
    // The action is triggered directly rather than by a key; the wizard opens on Label with an
    // empty parameter, and the label goes in front of row 0 as :Again.
    window->Command(kIdLabel).trigger();
    EXPECT_TRUE(window->Answered(driver));
    EXPECT_EQ(window->Document().m_lines, (Lines{":Again", "Beep()"}));
}

}  // namespace

namespace {

TEST_F(ViewOnDisplay, ManualEditTakesLongLines) {
    window->Load({"Beep()"});
    window->Select(0);
    // Beep() // followed by 5000 x characters, 5010 characters in all.
    const std::string longLine = "Beep() // " + std::string(5000, 'x');
    dialogtest::CModalDriver driver([&](QDialog& box) {
        EXPECT_TRUE(viewtest::WaitActive(box));
        auto* edit = box.findChild<QLineEdit*>(QString::fromLatin1(kLineEditObjectName));
        ASSERT_NE(edit, nullptr);
        // Set in one step rather than typed, which would take 5010 key events.
        edit->setText(QString::fromStdString(longLine));
        viewtest::PressInDialog(box, Qt::Key_Return);
    });
    window->Press(Qt::CTRL | Qt::Key_Return);
    EXPECT_TRUE(window->Answered(driver));
    EXPECT_EQ(window->Document().m_lines, (Lines{longLine}));
}

}  // namespace
