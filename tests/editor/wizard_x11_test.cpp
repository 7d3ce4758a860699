// The Command Wizard on the test X server with its window manager, driven
// with real key presses (XTest): choosing a command by typing, filling
// parameters, OK and the syntax check, the pointer position, obsolete lines,
// a nested wizard. Screenshots of every kind of input go to
// VESK_SCREENSHOT_DIR for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

#include "engine/input_aids.h"
#include "gui_test_support.h"
#include "harness/x11_test_display.h"
#include "modal_driver.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/window_control.h"
#include "support/isolated_settings.h"
#include "wizard/choosers.h"
#include "wizard/edit_dlg.h"

namespace vk = platform::vk;

namespace {

using guitest::DisplayApplication;

// Drives CEditDlg and its chooser dialogs with real keyboard and pointer input on the test
// display. Each test builds a dialog, arms a DialogWatcher whose timer fires inside the dialog's
// modal event loop, and calls exec. The watcher's action types, tabs and presses keys through the
// platform keyboard, waiting with WaitUntil for the dialog to react, and the test checks the
// outcome once exec returns. MessageAnswers closes any message box that appears and keeps its
// text; kWaitMs bounds every wait, and kPollMs sets how often the watchers look for a dialog.
constexpr int kWaitMs = 30000;
constexpr int kPollMs = 10;

// Acts once on the first modal dialog that `match` accepts, from inside its
// event loop; gives up (and fails) if none shows within the wait.
class DialogWatcher {
  public:
    using Match = std::function<bool(QDialog&)>;
    using Action = std::function<void(QDialog&)>;
    DialogWatcher(Match match, Action action)
        : m_match(std::move(match)), m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(kPollMs);
    }
    bool Acted() const { return m_acted; }

  private:
    // Stops the timer before acting, because the action spins nested event loops through
    // WaitUntil, and a timer still running would call Poll again and act a second time on the same
    // dialog.
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Keeps polling until a visible dialog that the match accepts is the active modal widget;
        // a nested watcher's match uses this to skip the outer wizard.
        if (!dialog || !dialog->isVisible() || !m_match(*dialog)) return;
        m_poll.stop();
        m_acted = true;
        m_action(*dialog);
    }
    Match m_match;
    Action m_action;
    QTimer m_poll;
    bool m_acted = false;
};

bool IsWizard(QDialog& d) {
    return dynamic_cast<CEditDlg*>(&d) != nullptr;
}

// Message boxes answered with OK; their texts kept.
struct MessageAnswers {
    QStringList texts;
    QTimer poll;
    // Each poll that finds a visible message box records its text and closes the box with Ok, so
    // tests can assert exactly which messages appeared.
    MessageAnswers() {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            box->done(QMessageBox::Ok);
        });
        poll.start(kPollMs);
    }
};

// Returns false if the condition is still unmet after kWaitMs; several callers ignore the result
// and rely on the assertions that follow.
bool WaitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
}

// One key press is a down event and an up event, flushed so both reach the server before the
// caller starts waiting.
void Press(std::uint8_t key) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    keyboard.SendVirtualKey(key, true);
    keyboard.SendVirtualKey(key, false);
    keyboard.Flush();
}

void TypeText(const QString& text) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    for (const QChar c : text) keyboard.TypeCharacter(c.unicode());
    keyboard.Flush();
}

// Puts the dialog in front with the keyboard focus, as a click on it would.
bool Focus(QWidget& window) {
    // The platform layer takes the Qt window id as its window handle; keyboard focus is then
    // awaited for up to kWaitMs.
    platform::ActivateWindow(static_cast<HWND>(window.winId()));
    return dialogtest::WaitForKeyboardFocus(window, kWaitMs);
}

// Chooses the command by typing its name into the command box.
void TypeCommand(CEditDlg& wizard, const QString& name) {
    ASSERT_TRUE(Focus(wizard));
    wizard.CommandBox()->setFocus();
    // Selecting the existing text makes the typed name replace it instead of being appended to it.
    wizard.CommandBox()->lineEdit()->selectAll();
    TypeText(name);
    // Compared without case because the name is typed as given, for example messageboxex, while
    // the box may show the catalogue's spelling.
    ASSERT_TRUE(WaitUntil([&] {
        return wizard.CommandBox()->currentText().compare(name, Qt::CaseInsensitive) == 0;
    })) << wizard.CommandBox()->currentText().toStdString();
}

// Tab to parameter n's entry.
void TabTo(CEditDlg& wizard, int n) {
    QLineEdit* edit = wizard.Row(n).Edit();
    // Tabs until the entry has focus, capped at 2 * kWizardParamCount + 2 presses, so a focus
    // chain that never reaches the entry ends in the assertion below instead of looping forever.
    for (int presses = 0; presses < 2 * kWizardParamCount + 2 && !edit->hasFocus(); ++presses) {
        Press(vk::kTab);
        QWidget* before = QApplication::focusWidget();
        // Waiting for the focus to move before the next check keeps presses from piling up ahead
        // of the focus change.
        WaitUntil([&] { return QApplication::focusWidget() != before; });
    }
    ASSERT_TRUE(edit->hasFocus());
}

class WizardX11 : public testing::Test {
  protected:
    // Every test needs both the display and the synthetic keyboard, and it stops here if either is
    // absent.
    void SetUp() override {
        ASSERT_NE(DisplayApplication(), nullptr) << "the test X server cannot be opened";
        ASSERT_TRUE(platform::SystemKeyboard().Available());
    }
    testsupport::IsolatedSettings m_settings;
};

TEST_F(WizardX11, TypedCommandAndParametersMakeTheLineOkWaitsForRequired) {
    CEditDlg wizard(nullptr);
    bool okWhileEmpty = true, okWhenFilled = false;
    DialogWatcher driver(IsWizard, [&](QDialog&) {
        TypeCommand(wizard, "messageboxex");
        // Read before any parameter is typed: OK must stay disabled while the required first
        // parameter is empty.
        okWhileEmpty = wizard.OkButton()->isEnabled();
        TabTo(wizard, 1);
        TypeText("Hello, world");
        WaitUntil([&] { return wizard.Row(1).Text() == "Hello, world"; });
        okWhenFilled = wizard.OkButton()->isEnabled();
        Press(vk::kReturn);
    });
    EXPECT_EQ(wizard.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.Acted());
    EXPECT_FALSE(okWhileEmpty);
    EXPECT_TRUE(okWhenFilled);
    // The expected line uses the first entry of parameter 2's list, whatever it is, and the
    // composed line keeps that icon along with the OK choice.
    const std::string icon = wizard.Row(2).List()->itemText(0).toStdString();
    EXPECT_EQ(wizard.Line(), "MessageBoxEx(\"Hello, world\"," + icon + ",OK)");
}

TEST_F(WizardX11, FailedSyntaxCheckSaysSoAndKeepsTheDialogOpen) {
    MessageAnswers messages;
    CEditDlg wizard(nullptr);
    bool stayedOpen = false;
    DialogWatcher driver(IsWizard, [&](QDialog&) {
        TypeCommand(wizard, "If");
        TabTo(wizard, 1);
        TypeText("Nonsense()");
        // OK becomes enabled once parameter 1 is filled. The syntax check runs only on Return, and
        // its failure shows a message box that MessageAnswers closes.
        WaitUntil([&] { return wizard.OkButton()->isEnabled(); });
        Press(vk::kReturn);
        WaitUntil([&] { return !messages.texts.isEmpty(); });
        // Taken after the message appears: the dialog must still be visible, with the typed text
        // kept.
        stayedOpen = wizard.isVisible() && wizard.Row(1).Text() == "Nonsense()";
        // The message box took the focus, so the wizard is activated again before Escape is
        // pressed.
        Focus(wizard);
        Press(vk::kEscape);
    });
    EXPECT_EQ(wizard.exec(), QDialog::Rejected);
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(messages.texts, QStringList{"Syntax check failed"});
    EXPECT_TRUE(stayedOpen);
    // A rejected wizard reports an empty line.
    EXPECT_EQ(wizard.Line(), "");
}

TEST_F(WizardX11, CtrlShiftCTakesThePointerPosition) {
    struct Case {
        const char* command;
        int x, y;
    };
    // The coordinates go to parameters 1 and 2 for MouseMoveTo and to 2 and 3 for the button
    // command, the numbers PointerParameters gives.
    for (const Case c : {Case{"MouseMoveTo", 1, 2}, Case{"MouseRightButton", 2, 3}}) {
        CEditDlg wizard(nullptr);
        wizard.SetCommandName(c.command);
        DialogWatcher driver(IsWizard, [&](QDialog&) {
            ASSERT_TRUE(Focus(wizard));
            // Distinct x and y values show that each coordinate lands in its own parameter and
            // that the two are not swapped.
            ASSERT_TRUE(platform::MovePointer(321, 123));
            platform::Keyboard& keyboard = platform::SystemKeyboard();
            // Control and Shift are held down around the C press and released in reverse order,
            // with one flush at the end.
            keyboard.SendVirtualKey(vk::kControl, true);
            keyboard.SendVirtualKey(vk::kShift, true);
            Press('C');
            keyboard.SendVirtualKey(vk::kShift, false);
            keyboard.SendVirtualKey(vk::kControl, false);
            keyboard.Flush();
            EXPECT_TRUE(WaitUntil([&] { return wizard.Row(c.y).Text() == "123"; })) << c.command;
            EXPECT_EQ(wizard.Row(c.x).Text(), "321") << c.command;
            Press(vk::kEscape);
        });
        EXPECT_EQ(wizard.exec(), QDialog::Rejected);
    }
}

TEST_F(WizardX11, ObsoleteLineIsAnnouncedAndWrittenAsItsSuccessor) {
    MessageAnswers messages;
    CEditDlg wizard(nullptr);
    // The obsolete line is set before exec. Loading it is announced by exactly one message box,
    // which MessageAnswers answers, and Return then accepts the line rewritten as its successor.
    wizard.SetLine("IfEquals(\"a b\",%C,Beep())");
    DialogWatcher driver(IsWizard, [&](QDialog&) {
        ASSERT_TRUE(Focus(wizard));
        Press(vk::kReturn);
    });
    EXPECT_EQ(wizard.exec(), QDialog::Accepted);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("This is an obsolete function"));
    EXPECT_EQ(wizard.Line(), "If(Equals(\"a b\",%C),Beep())");
}

TEST_F(WizardX11, NestedWizardBuildsTheInnerCommand) {
    CEditDlg wizard(nullptr);
    wizard.SetCommandName("If");
    QString inner;
    bool offsetSeen = false;
    // Matches only a wizard other than the outer one, so this watcher waits through the outer exec
    // until the inner wizard opens.
    DialogWatcher nested([&](QDialog& d) { return IsWizard(d) && &d != &wizard; },
                         [&](QDialog& d) {
                             auto& innerWizard = dynamic_cast<CEditDlg&>(d);
                             // The inner wizard must end up 10 pixels right of and below the outer
                             // one. The position is polled because the window manager places the
                             // window.
                             offsetSeen = WaitUntil([&] {
                                 return innerWizard.pos() - wizard.pos() == QPoint(10, 10);
                             });
                             TypeCommand(innerWizard, "WindowActive");
                             TabTo(innerWizard, 1);
                             TypeText("Editor");
                             WaitUntil([&] { return innerWizard.OkButton()->isEnabled(); });
                             Press(vk::kReturn);
                         });
    DialogWatcher outer(IsWizard, [&](QDialog&) {
        // QTest::mouseClick delivers the click synchronously, so the inner wizard runs its own
        // exec and the nested watcher acts before this call returns; row 1 then holds the line the
        // inner wizard built.
        QTest::mouseClick(wizard.Row(1).Browse(), Qt::LeftButton);
        inner = wizard.Row(1).Text();
        Focus(wizard);
        Press(vk::kEscape);
    });
    wizard.exec();
    EXPECT_TRUE(nested.Acted());
    EXPECT_EQ(inner, "WindowActive(\"Editor\")");
    EXPECT_TRUE(offsetSeen) << "the nested wizard stands 10 pixels right of and below its opener";
}

// The frame the window manager put around the window, once it stays put.
std::optional<QRect> SettledFrame(QWidget& window) {
    const HWND id = static_cast<HWND>(window.winId());
    std::optional<RECT> previous;
    std::optional<RECT> now;
    // The rectangle counts as settled once two polls in a row read the same value; the window
    // manager is taken to be done with the window at that point.
    const bool settled = WaitUntil([&] {
        now = platform::GetWindowRect(id);
        const bool still = now && previous && *now == *previous;
        previous = now;
        return still;
    });
    if (!settled || !now) return std::nullopt;
    // RECT's right and bottom edges are exclusive, while QRect's two-point form includes its
    // bottom-right corner, hence the minus one: left 10 and right 110 give a width of 100.
    return QRect(QPoint(now->left, now->top), QPoint(now->right - 1, now->bottom - 1));
}

void Photograph(QWidget& window, const QString& name) {
    ASSERT_TRUE(Focus(window)) << name.toStdString();
    // Paints now, then lets pending events run after the frame settles, so the grab shows the
    // finished dialog.
    window.repaint();
    const std::optional<QRect> frame = SettledFrame(window);
    ASSERT_TRUE(frame.has_value()) << name.toStdString();
    QApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(VESK_SCREENSHOT_DIR));
    // Grabs from the whole screen, window 0, at the frame's position, so the window manager's
    // decorations are in the picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, frame->x(), frame->y(), frame->width(), frame->height());
    EXPECT_TRUE(shot.save(QString(VESK_SCREENSHOT_DIR) + "/" + name + ".png"));
}

TEST_F(WizardX11, ScreenshotsOfEveryKindOfInput) {
    const std::pair<const char*, const char*> shots[] = {
        {"wizard-plain", "Delay(500)"},
        {"wizard-option-list", "MessageBoxEx(\"Save the changes?\",Question,YesNoCancel)"},
        {"wizard-file-browse", "CopyFile(\"/home/me/report.txt\",\"/home/me/backup/\")"},
        {"wizard-window-title", "ActivateWindow(\"Untitled - Editor\")"},
        {"wizard-label", "GoTo(\":Cleanup\")"},
        {"wizard-keys", "SendKeysToWindow(\"Untitled - Editor\",\"Hello{tab}world~\")"},
        {"wizard-secret", "ImpersonateUser(\"server\",\"backup\",\"\")"},
        {"wizard-not-recognized", "Frobnicate(1)"},
    };
    for (const auto& [name, line] : shots) {
        CEditDlg wizard(nullptr);
        wizard.SetLine(line);
        // The loaded line has an empty password, so the secret row is given text to show how the
        // field displays it.
        if (std::string(name) == "wizard-secret") wizard.Row(3).SetText("s3cret");
        wizard.show();
        Photograph(wizard, name);
        wizard.hide();
    }
}

TEST_F(WizardX11, ScreenshotsOfTheChoosers) {
    QStringList keys;
    // The same key entries the key-picker test checks, passed to the chooser as its list.
    for (const std::string& key : ChooserEntries(InputAidFor(0x3B)))
        keys << QString::fromStdString(key);
    CListChooserDlg keyPicker(nullptr, "Keys", "Choose a SendKeys command:", keys, "Enter");
    keyPicker.show();
    Photograph(keyPicker, "wizard-key-picker");
    keyPicker.hide();
    CLabelChooserDlg labels(nullptr, {":Start", ":Cleanup", ":Error"}, ":Cleanup");
    labels.show();
    Photograph(labels, "wizard-label-chooser");
    labels.hide();
}

QStringList Entries(const QListWidget& list) {
    QStringList entries;
    for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
    return entries;
}

TEST_F(WizardX11, WindowChooserListsOwnedWindowsOnlyWhenAsked) {
    testsupport::ProbeWindow::Options options;
    options.dialogTitle = "Wizard probe settings";
    // The probe shows a main window and an owned settings dialog; both are awaited before the
    // chooser is built, so its list can include them.
    testsupport::ProbeWindow probe("Wizard probe", options);
    testsupport::WaitForWindow("Wizard probe");
    testsupport::WaitForWindow("Wizard probe settings");
    CWindowChooserDlg windows(nullptr, "Wizard probe");
    auto* children = windows.findChild<QCheckBox*>("includeChildren");
    ASSERT_NE(children, nullptr);
    // With the box unchecked, owned windows are left out and the chooser preselects the title it
    // was given; checking the box adds the owned dialog.
    children->setChecked(false);
    EXPECT_TRUE(Entries(*windows.List()).contains("Wizard probe"));
    EXPECT_FALSE(Entries(*windows.List()).contains("Wizard probe settings"));
    EXPECT_EQ(windows.Choice(), "Wizard probe");
    children->setChecked(true);
    EXPECT_TRUE(Entries(*windows.List()).contains("Wizard probe settings"));
    windows.show();
    Photograph(windows, "wizard-window-chooser");
    windows.hide();
    children->setChecked(false);
}

}  // namespace
