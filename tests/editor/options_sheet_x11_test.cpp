// "Orvandel Settings" on the test X server: what a fresh installation
// shows, OK writing every value (and handing the logs to the engine),
// Cancel writing none but the font, refused delays, the error-log switch
// and the constants. Screenshots of each page go to VESK_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "app/editor_settings.h"
#include "common/profile.h"
#include "engine/ov_engine.h"
#include "gui_test_support.h"
#include "modal_driver.h"
#include "options/dlg_property_sheet.h"
#include "support/isolated_settings.h"

using dialogtest::Click;
using dialogtest::CModalDriver;
using dialogtest::FindButton;
using guitest::kWindowWaitMs;

namespace {

// Upper bound, in milliseconds, for the sheet to take the keyboard before F1 is sent; F1 only
// reaches the sheet once it is the active window.
constexpr int kActiveWaitMs = 30000;

// Profile section that every read and write in these tests uses.
constexpr const char* kSystem = "System";
// Read back for a key that was never written.
constexpr int kAbsent = -12345;

// Looks the child up by its object name. On a miss it records a non-fatal failure naming the
// object and returns nullptr, and the test goes on.
template <typename T>
T* Field(QDialog& dialog, const char* name) {
    T* field = dialog.findChild<T*>(name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Brings the button's page to the front and clicks it, as a person must.
void ClickOnItsPage(QDialog& dialog, const char* name) {
    // A missing button has already been reported by Field, so the click is skipped rather than
    // made on null.
    auto* button = Field<QPushButton>(dialog, name);
    if (!button) return;
    // Every tab widget in the sheet is searched, so the page holding the button is shown even when
    // tab widgets are nested.
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(button)) tabs->setCurrentIndex(page);
    Click(button);
}

// Opens the sheet, lets `act` work in it, then closes it with `close`.
int RunSheet(const std::function<void(QDialog&)>& act, QDialogButtonBox::StandardButton close) {
    // The sheet has no parent. The driver's callback receives the shown dialog, runs `act`, and
    // then clicks the standard button `close`, which is what lets exec return.
    CDlgPropertySheet sheet(nullptr);
    CModalDriver driver([&](QDialog& dialog) {
        act(dialog);
        Click(FindButton(dialog, close));
    });
    // exec blocks until the sheet is closed. Callers compare the result with QDialog::Accepted or
    // Rejected.
    const int result = sheet.exec();
    // Fails the test when the callback never ran, so a sheet that closed without being driven
    // cannot pass on its defaults alone.
    EXPECT_TRUE(driver.Acted());
    return result;
}

// Answers the next modal dialog (a colour, font or message box) from
// inside `trigger`.
void AnswerNext(const std::function<void()>& trigger, const std::function<void(QDialog&)>& answer) {
    // The driver exists before `trigger` runs, so it is ready for the modal dialog that the
    // trigger opens. qWaitFor then keeps events flowing for up to kWindowWaitMs until the answer
    // has been given.
    CModalDriver driver(answer);
    trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.Acted(); }, kWindowWaitMs));
}

// Each test gets its own IsolatedSettings, so any key it has not written reads back as kAbsent.
class OptionsSheet : public testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_NE(guitest::DisplayApplication(), nullptr) << "the test X server cannot be opened";
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(OptionsSheet, FreshInstallationShowsTheDefaultsAndCancelWritesNothing) {
    const int result = RunSheet(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Orvandel Settings");
            auto* tabs = dialog.findChild<QTabWidget*>();
            // An ASSERT inside the lambda returns only from the lambda, so RunSheet still clicks
            // the close button afterwards.
            ASSERT_EQ(tabs->count(), 5);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // Each page is saved as "options-" followed by its lowercased tab text.
                guitest::SaveScreenshot(dialog, "options-" + tabs->tabText(i).toLower());
            }
            EXPECT_EQ(Field<QSpinBox>(dialog, "keyDelay")->value(), 1);
            EXPECT_EQ(Field<QSpinBox>(dialog, "stepDelay")->value(), 10);
            for (const char* box : {"resetValues", "resetTrace", "errorLogEnabled",
                                    "printLineNumbers", "showSplashScreen"})
                EXPECT_TRUE(Field<QCheckBox>(dialog, box)->isChecked()) << box;
            EXPECT_EQ(Field<QLineEdit>(dialog, "editor")->text(), "Notepad.exe");
            EXPECT_EQ(Field<QLineEdit>(dialog, "errorLog")->text(), "error.log");
            EXPECT_EQ(Field<QLineEdit>(dialog, "eventLog")->text(), "event.log");
            EXPECT_EQ(Field<QLineEdit>(dialog, "traceLog")->text(), "trace.log");
            // These edits are made only so that Cancel can be seen to drop them: the keys below
            // must still be absent.
            Field<QSpinBox>(dialog, "keyDelay")->setValue(50);
            Field<QLineEdit>(dialog, "editor")->setText("vi");
        },
        QDialogButtonBox::Cancel);
    EXPECT_EQ(result, QDialog::Rejected);
    for (const char* key : {"KeyDelay", "StepDelay", "ResetValues", "ErrorLogEnabled", "ColorLabel",
                            "ShowSplashScreen"})
        EXPECT_EQ(GetProfileInt(kSystem, key, kAbsent), kAbsent) << key;
    // Because "Editor" was never written, the given default comes back.
    EXPECT_EQ(GetProfileString(kSystem, "Editor", "absent"), "absent");
}

TEST_F(OptionsSheet, OkWritesEveryValueAndHandsTheLogsOver) {
    const int result = RunSheet(
        [](QDialog& dialog) {
            Field<QSpinBox>(dialog, "keyDelay")->setValue(25);
            Field<QSpinBox>(dialog, "stepDelay")->setValue(0);
            for (const char* box : {"resetValues", "resetTrace", "errorLogEnabled",
                                    "printLineNumbers", "showSplashScreen"})
                Field<QCheckBox>(dialog, box)->setChecked(false);
            Field<QLineEdit>(dialog, "editor")->setText("/usr/bin/vi");
            Field<QLineEdit>(dialog, "eventLog")->setText("/tmp/ev.log");
            // An empty trace log name is typed here, and the checks below expect it to be stored
            // empty, not replaced by a default.
            Field<QLineEdit>(dialog, "traceLog")->setText("");
            // The colour picker is answered with red 1, green 2, blue 3. It is checked below as
            // ColorLabel 0x030201, with red in the low byte and blue in the high byte.
            AnswerNext([&] { ClickOnItsPage(dialog, "color_label"); },
                       [](QDialog& colors) {
                           qobject_cast<QColorDialog*>(&colors)->setCurrentColor(QColor(1, 2, 3));
                           Click(FindButton(colors, QDialogButtonBox::Ok));
                       });
        },
        QDialogButtonBox::Ok);
    EXPECT_EQ(result, QDialog::Accepted);
    struct Expected {
        const char* key;
        int value;
    };
    // Only ColorLabel was changed. The other four colours are still written on OK, each with the
    // value it showed.
    const Expected numbers[] = {
        {"KeyDelay", 25},           {"StepDelay", 0},          {"ResetValues", 0},
        {"ResetTrace", 0},          {"ErrorLogEnabled", 0},    {"PrintLineNumbers", 0},
        {"ShowSplashScreen", 0},    {"ColorLabel", 0x030201},  {"ColorCommand", 0x000000},
        {"ColorComment", 0x008000}, {"ColorSyntax", 0x0000FF}, {"ColorBlocks", 0x00FFFF},
    };
    for (const Expected& e : numbers)
        EXPECT_EQ(GetProfileInt(kSystem, e.key, kAbsent), e.value) << e.key;
    EXPECT_EQ(GetProfileString(kSystem, "Editor"), "/usr/bin/vi");
    // The error log field was left alone, yet its shown value "error.log" is written; the "absent"
    // default would reveal a missing write.
    EXPECT_EQ(GetProfileString(kSystem, "ErrorLog", "absent"), "error.log");
    EXPECT_EQ(GetProfileString(kSystem, "EventLog"), "/tmp/ev.log");
    // An empty log name is kept empty.
    EXPECT_EQ(GetProfileString(kSystem, "TraceLog", "absent"), "");
    // After OK, the engine reports the new event and trace file names, the empty trace name
    // included.
    EXPECT_EQ(COVEngine::GetEventFile(), "/tmp/ev.log");
    EXPECT_EQ(COVEngine::GetTraceFile(), "");
    EXPECT_EQ(GetEditorColors().label, 0x030201u);
}

TEST_F(OptionsSheet, CancelKeepsEverythingButAChosenFont) {
    // The stored KeyDelay of 7 must appear in the spin box. ViewFont is seeded so the font picker
    // starts from a known font.
    WriteProfileInt(kSystem, "KeyDelay", 7);
    WriteProfileString(kSystem, "ViewFont", kDefaultViewFont);
    RunSheet(
        [](QDialog& dialog) {
            EXPECT_EQ(Field<QSpinBox>(dialog, "keyDelay")->value(), 7);
            Field<QSpinBox>(dialog, "keyDelay")->setValue(70);
            // A colour is chosen and then dropped by Cancel, so ColorCommand stays absent below.
            AnswerNext([&] { ClickOnItsPage(dialog, "color_command"); },
                       [](QDialog& colors) {
                           qobject_cast<QColorDialog*>(&colors)->setCurrentColor(Qt::red);
                           Click(FindButton(colors, QDialogButtonBox::Ok));
                       });
            AnswerNext([&] { ClickOnItsPage(dialog, "fonts"); },
                       [](QDialog& fonts) {
                           QFont font = qobject_cast<QFontDialog*>(&fonts)->currentFont();
                           // The chosen pixel size 19 is read back from the profile as a LogFont
                           // height of -19.
                           font.setPixelSize(19);
                           qobject_cast<QFontDialog*>(&fonts)->setCurrentFont(font);
                           Click(FindButton(fonts, QDialogButtonBox::Ok));
                       });
        },
        QDialogButtonBox::Cancel);
    // Cancel leaves the stored 7 in place, not the 70 typed over it.
    EXPECT_EQ(GetProfileInt(kSystem, "KeyDelay", kAbsent), 7);
    EXPECT_EQ(GetProfileInt(kSystem, "ColorCommand", kAbsent), kAbsent);
    LogFont font;
    ParseLogFont(GetProfileString(kSystem, "ViewFont"), font);
    EXPECT_EQ(font.height, -19);
}

// Settings that cannot be stored leave the sheet open with every choice,
// after saying so.
TEST_F(OptionsSheet, OkKeepsTheSheetOpenWhenTheSettingsCannotBeStored) {
    // The settings folder's place is taken by a file.
    testsupport::WriteFile(m_settings.Dir().File("config"), "not a folder");
    // Captured inside the message-box answer and checked after the sheet is closed.
    QString failure;
    RunSheet(
        [&](QDialog& dialog) {
            Field<QSpinBox>(dialog, "keyDelay")->setValue(33);
            // OK is clicked from inside AnswerNext, so the failure box is answered while the sheet
            // stays up. The sheet must still be visible and still hold 33.
            AnswerNext([&] { Click(FindButton(dialog, QDialogButtonBox::Ok)); },
                       [&](QDialog& box) {
                           failure = qobject_cast<QMessageBox*>(&box)->text();
                           Click(qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok));
                       });
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(Field<QSpinBox>(dialog, "keyDelay")->value(), 33);
        },
        QDialogButtonBox::Cancel);
    // Only the phrase "could not" is checked, not the full message.
    EXPECT_NE(failure.indexOf("could not"), -1) << failure.toStdString();
}

// A negative delay is refused with a reason and the sheet stays open with
// what was typed; whole numbers up to any size are kept as typed, and the
// arrows stop at the spin range.
TEST_F(OptionsSheet, DelaysRefuseNegativeNumbers) {
    // Each delay field gets a fresh sheet, so one field's refusal cannot affect the other's check.
    for (const char* name : {"keyDelay", "stepDelay"}) {
        QString refusal;
        RunSheet(
            [&](QDialog& dialog) {
                QSpinBox* field = Field<QSpinBox>(dialog, name);
                field->setFocus();
                field->selectAll();
                // The text typed replaces the selected spin-box text, which puts "-5" in the field
                // even though the spin range does not allow it.
                dialogtest::Type(field, "-5");
                AnswerNext([&] { Click(FindButton(dialog, QDialogButtonBox::Ok)); },
                           [&](QDialog& box) {
                               refusal = qobject_cast<QMessageBox*>(&box)->text();
                               Click(qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok));
                           });
                EXPECT_TRUE(dialog.isVisible()) << name;
                // The text still reads "-5" after the refusal, so what was typed is kept.
                EXPECT_EQ(field->text(), "-5") << name;
            },
            QDialogButtonBox::Cancel);
        EXPECT_NE(refusal.indexOf("negative"), -1) << refusal.toStdString();
        // Both keys stay absent, which shows the refused OK and the Cancel after it wrote neither
        // delay.
        EXPECT_EQ(GetProfileInt(kSystem, "KeyDelay", kAbsent), kAbsent) << name;
        EXPECT_EQ(GetProfileInt(kSystem, "StepDelay", kAbsent), kAbsent) << name;
    }
    // The arrows clamp at the spin range: 9998 stepped up 5 stops at 10000, and 1 stepped down 5
    // stops at 0. Typing 20000, above that range, is still stored as typed.
    RunSheet(
        [](QDialog& dialog) {
            QSpinBox* key = Field<QSpinBox>(dialog, "keyDelay");
            key->setValue(9998);
            key->stepBy(5);
            EXPECT_EQ(key->value(), 10000);
            key->setValue(1);
            key->stepBy(-5);
            EXPECT_EQ(key->value(), 0);
            QSpinBox* step = Field<QSpinBox>(dialog, "stepDelay");
            step->setFocus();
            step->selectAll();
            dialogtest::Type(step, "20000");
        },
        QDialogButtonBox::Ok);
    EXPECT_EQ(GetProfileInt(kSystem, "StepDelay", kAbsent), 20000);
}

TEST_F(OptionsSheet, ErrorLogSwitchConstantsAndHelp) {
    RunSheet(
        [](QDialog& dialog) {
            std::vector<std::uint32_t> help;
            // The Help button and F1 each emit helpRequested once with context 18, so the list
            // must hold exactly {18, 18}.
            QObject::connect(qobject_cast<CDlgPropertySheet*>(&dialog),
                             &CDlgPropertySheet::helpRequested,
                             [&](std::uint32_t context) { help.push_back(context); });
            Click(FindButton(dialog, QDialogButtonBox::Help));
            // F1 is the window's shortcut: it answers once the window is active.
            ASSERT_TRUE(dialogtest::WaitForKeyboardFocus(dialog, kActiveWaitMs));
            QTest::keyClick(&dialog, Qt::Key_F1);
            EXPECT_EQ(help, (std::vector<std::uint32_t>{18, 18}));

            auto* tabs = dialog.findChild<QTabWidget*>();
            // The fourth page is brought to the front before its switch is clicked.
            tabs->setCurrentIndex(3);
            QCheckBox* enabled = Field<QCheckBox>(dialog, "errorLogEnabled");
            for (const bool on : {false, true}) {
                // The box is clicked only when its state differs, so each pass leaves it exactly
                // `on`.
                if (enabled->isChecked() != on) enabled->click();
                EXPECT_EQ(Field<QLineEdit>(dialog, "errorLog")->isEnabled(), on);
                EXPECT_EQ(Field<QPushButton>(dialog, "browse_errorLog")->isEnabled(), on);
                // The event log field stays enabled in both states, so the switch governs only the
                // error log controls.
                EXPECT_TRUE(Field<QLineEdit>(dialog, "eventLog")->isEnabled());
            }
            // Rows must match GlobalVariables one to one and in its iteration order, with the name
            // in column 0 and the value in column 1.
            auto* constants = Field<QTreeWidget>(dialog, "constants");
            const auto& globals = COVEngine::GlobalVariables();
            ASSERT_EQ(constants->topLevelItemCount(), static_cast<int>(globals.size()));
            int row = 0;
            for (const auto& [name, value] : globals) {
                EXPECT_EQ(constants->topLevelItem(row)->text(0).toStdString(), name);
                EXPECT_EQ(constants->topLevelItem(row++)->text(1).toStdString(), value);
            }
        },
        QDialogButtonBox::Cancel);
}

}  // namespace
