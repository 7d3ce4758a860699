// The Command Wizard dialog on Qt's offscreen platform: every command of the
// catalogue opened from its line and written back through the widgets, and
// how the inputs follow the parameter descriptors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "offscreen_application.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"
#include "wizard/choosers.h"
#include "wizard/edit_dlg.h"
#include "wizard/line_builder.h"
#include "wizard/secret_fields.h"
#include "wizard_samples.h"

namespace {

using guitest::OffscreenApplication;

// Answers every message box the dialog shows and remembers its text, so
// that a refused OK fails the test instead of hanging it.
class MessageCatcher {
  public:
    // Polls every 5 ms for a visible modal message box; the timer fires while the box runs its own
    // loop, so the text is recorded and done(Ok) returns control to the code that showed it.
    // Polling lasts as long as the catcher does.
    MessageCatcher() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            m_texts << box->text();
            box->done(QMessageBox::Ok);
        });
        m_poll.start(kPollMs);
    }
    const QStringList& Texts() const { return m_texts; }

  private:
    static constexpr int kPollMs = 5;
    QTimer m_poll;
    QStringList m_texts;
};

// Acts once on the first modal dialog of type T, from inside its loop.
template <typename T>
class ModalAction {
  public:
    // The poll stops before the action runs, so an action that opens another dialog of type T is
    // not acted on again; m_acted is set first, so it reads true even when an ASSERT inside the
    // action returns early.
    explicit ModalAction(std::function<void(T&)> action) : m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            // Modal widgets of other types are ignored and polling goes on.
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            m_poll.stop();
            m_acted = true;
            m_action(*dialog);
        });
        m_poll.start(kPollMs);
    }
    bool Acted() const { return m_acted; }

  private:
    static constexpr int kPollMs = 5;
    std::function<void(T&)> m_action;
    QTimer m_poll;
    bool m_acted = false;
};

QStringList Entries(const QListWidget& list) {
    QStringList entries;
    for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
    return entries;
}

class WizardDialog : public testing::Test {
  protected:
    void SetUp() override { OffscreenApplication(); }
    testsupport::IsolatedSettings m_settings;
};

// Builds the line the dialog should produce: sample values, with secret fields scrambled as
// stored, composed into one line. A failure is recorded, and whatever line results is still
// returned.
std::string SampleLine(const OV_COMMAND& command) {
    WizardFields fields = wizardtest::SampleFields(command);
    std::string line, error;
    EXPECT_TRUE(ScrambleSecrets(command, fields, error)) << error;
    EXPECT_TRUE(ComposeLine(fields, line, error)) << command.name << ": " << error;
    return line;
}

TEST_F(WizardDialog, EveryCommandOpensFromItsLineAndIsWrittenBackUnchanged) {
    MessageCatcher messages;
    // Obsolete commands are skipped because a line of one opens as its successor, so it could not
    // come back unchanged; every other non-wizard command must pass SetLine and accept without a
    // message box.
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND& command = *GetCommandByIndex(i);
        if (IsObsolete(command.id) || IsWizardId(command.id)) continue;
        const std::string line = SampleLine(command);
        SCOPED_TRACE(line);
        CEditDlg dialog(nullptr);
        dialog.SetLine(line);
        EXPECT_EQ(dialog.CommandBox()->currentText().toStdString(), command.name);
        ASSERT_TRUE(dialog.OkButton()->isEnabled());
        // A refusal would show up twice: the result below would not be Accepted, and the catcher
        // would hold its text, reported after the loop.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Line(), line);
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("\n").toStdString();
}

TEST_F(WizardDialog, OkOnlyWhileEveryRequiredParameterHasAValue) {
    struct Case {
        const char* command;
        int fill;  // the required parameter filled last
    };
    // fill names the required parameter left empty until last; e.g. CopyFile gets x in row 1, has
    // no OK until row 2 is set, and loses OK when row 2 is cleared again.
    const Case cases[] = {{"MessageBox", 1}, {"CopyFile", 2}, {"PutVar", 2}, {"MoveWindow", 3}};
    for (const Case& c : cases) {
        CEditDlg dialog(nullptr);
        dialog.SetCommandName(c.command);
        for (int n = 1; n < c.fill; ++n)
            if (dialog.Row(n).Required()) dialog.Row(n).SetText("x");
        EXPECT_FALSE(dialog.OkButton()->isEnabled()) << c.command;
        dialog.Row(c.fill).SetText("5");
        EXPECT_TRUE(dialog.OkButton()->isEnabled()) << c.command;
        dialog.Row(c.fill).SetText("");
        EXPECT_FALSE(dialog.OkButton()->isEnabled()) << c.command;
        // Accepting while OK is disabled must still be refused.
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.command;
    }
}

TEST_F(WizardDialog, UnknownCommandShowsNoInputsAndNoOk) {
    CEditDlg dialog(nullptr);
    // With no known command, no parameter row exists and the help text says so; typing Beep into
    // the command box is enough to enable OK.
    dialog.SetLine("NoSuchThing(1,2)");
    EXPECT_EQ(dialog.HelpText()->text(), "This command is not recognized");
    for (int n = 1; n <= kWizardParamCount; ++n) EXPECT_FALSE(dialog.Row(n).Exists());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.CommandBox()->setEditText("Beep");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_NE(dialog.HelpText()->text().toStdString().find("Beep()"), std::string::npos);
}

// n is the parameter's 1-based row; list, edit and browse say whether each widget should be shown,
// and shown is the row's text.
struct InputCase {
    const char* line;
    int n;
    bool list, edit, browse;
    const char* shown;
};

TEST_F(WizardDialog, EachParameterGetsTheInputItsDescriptorAsksFor) {
    // A variable such as %ICON is kept as the text of a list row, and the optional list of AddList
    // shows nothing.
    const InputCase cases[] = {
        {"Delay(500)", 1, false, true, false, "500"},
        {"MessageBoxEx(\"hi\",Error,YesNo)", 2, true, false, false, "Error"},
        {"MessageBoxEx(\"hi\",Error,YesNo)", 3, true, false, false, "YesNo"},
        {"MessageBoxEx(\"hi\",%ICON,YesNo)", 2, true, false, false, "%ICON"},
        {"AddList(\"v\")", 2, true, false, false, ""},
        {"CopyFile(\"/a\",\"/b\")", 1, false, true, true, "/a"},
        {"ActivateWindow(\"Editor\")", 1, false, true, true, "Editor"},
        {"GoTo(\":Top\")", 1, false, true, true, ":Top"},
        {"SendKeys(\"{f1}\")", 1, false, true, true, "{f1}"},
        {"If(Beep(),Beep())", 2, false, true, true, "Beep()"},
    };
    for (const InputCase& c : cases) {
        CEditDlg dialog(nullptr);
        dialog.SetLine(c.line);
        CParamRow& row = dialog.Row(c.n);
        SCOPED_TRACE(std::string(c.line) + " parameter " + std::to_string(c.n));
        // isHidden rather than isVisible: the dialog is never shown, so every widget would report
        // itself not visible.
        EXPECT_EQ(!row.List()->isHidden(), c.list);
        EXPECT_EQ(!row.Edit()->isHidden(), c.edit);
        EXPECT_EQ(!row.Browse()->isHidden(), c.browse);
        EXPECT_EQ(row.Text().toStdString(), c.shown);
    }
}

TEST_F(WizardDialog, RequiredListStartsAtItsFirstWordOptionalListEmpty) {
    CEditDlg dialog(nullptr);
    dialog.SetCommandName("MessageBoxEx");
    // A required list starts on its first entry and is never empty; AddList's optional list starts
    // empty.
    EXPECT_EQ(dialog.Row(2).Text(), dialog.Row(2).List()->itemText(0));
    EXPECT_FALSE(dialog.Row(2).Text().isEmpty());
    dialog.SetCommandName("AddList");
    EXPECT_EQ(dialog.Row(2).Text(), "");
}

TEST_F(WizardDialog, SecretShownMaskedAndStoredScrambled) {
    MessageCatcher messages;
    CEditDlg dialog(nullptr);
    dialog.SetCommandName("ImpersonateUser");
    // Only the third parameter, the secret, is masked.
    EXPECT_EQ(dialog.Row(3).Edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.Row(1).Edit()->echoMode(), QLineEdit::Normal);
    dialog.Row(1).SetText("host");
    dialog.Row(2).SetText("me");
    // 33 characters, one past the limit: refused with one message that names it.
    dialog.Row(3).SetText(QString(33, 'p'));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains("longer than 32"))
        << messages.Texts()[0].toStdString();
    dialog.Row(3).SetText("s3cret");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The accepted line does not contain the secret in plain text, yet a second dialog opened from
    // it shows s3cret again.
    EXPECT_EQ(dialog.Line().find("s3cret"), std::string::npos) << dialog.Line();
    CEditDlg again(nullptr);
    again.SetLine(dialog.Line());
    EXPECT_EQ(again.Row(3).Text(), "s3cret");
}

TEST_F(WizardDialog, ObsoleteLineOfferedAsItsSuccessor) {
    CEditDlg dialog(nullptr);
    // The obsolete command becomes If, with its comparison as the condition in row 1 and the
    // action in row 2.
    dialog.SetLine("IfLessThan(%A,5,Beep())");
    EXPECT_EQ(dialog.CommandBox()->currentText(), "If");
    EXPECT_EQ(dialog.Row(1).Text(), "LessThan(%A,5)");
    EXPECT_EQ(dialog.Row(2).Text(), "Beep()");
}

TEST_F(WizardDialog, MathFunctionDescribedUnderTheExpression) {
    CEditDlg dialog(nullptr);
    dialog.SetCommandName("MathExpression");
    // A call of a known math function puts its description in the tooltip; a plain expression
    // clears it.
    dialog.Row(2).SetText("cos(%X)");
    EXPECT_EQ(dialog.Row(2).Edit()->toolTip().toStdString(),
              GetMathFunctionByName("cos")->description);
    dialog.Row(2).SetText("%X+1");
    EXPECT_TRUE(dialog.Row(2).Edit()->toolTip().isEmpty());
}

TEST_F(WizardDialog, DataSourceListComesFromTheDriverManager) {
    const testsupport::TempDir dir;
    // ODBCSYSINI names the directory of the system odbc.ini and ODBCINI the user file, so both
    // entries come from files written here; the row keeps the line's own source selected.
    const testsupport::ScopedEnv system("ODBCSYSINI", dir.Path());
    const testsupport::ScopedEnv user("ODBCINI", dir.File("user-odbc.ini"));
    testsupport::WriteFile(dir.File("odbc.ini"), "[SystemBooks]\nDriver=SQLite3\n");
    testsupport::WriteFile(dir.File("user-odbc.ini"), "[UserNotes]\nDriver=SQLite3\n");
    CEditDlg dialog(nullptr);
    dialog.SetLine("UseDSN(\"UserNotes\")");
    QComboBox* list = dialog.Row(1).List();
    ASSERT_FALSE(list->isHidden());
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_TRUE(entries.contains("SystemBooks")) << entries.join(",").toStdString();
    EXPECT_TRUE(entries.contains("UserNotes")) << entries.join(",").toStdString();
    EXPECT_EQ(dialog.Row(1).Text(), "UserNotes");
}

TEST_F(WizardDialog, KeyPickerInsertsTheKeyNameAtTheCaret) {
    CEditDlg dialog(nullptr);
    dialog.SetLine("SendKeys(\"Hello world\")");
    QLineEdit* edit = dialog.Row(1).Edit();
    edit->setCursorPosition(5);
    // Set up before the click, since clicking Browse runs the chooser's modal loop and returns
    // only after it closes; Acted is checked afterwards.
    ModalAction<CListChooserDlg> pick([](CListChooserDlg& chooser) {
        const QList<QListWidgetItem*> tab = chooser.List()->findItems("Tab", Qt::MatchExactly);
        ASSERT_EQ(tab.size(), 1);
        chooser.List()->setCurrentItem(tab.front());
        chooser.accept();
    });
    dialog.Row(1).Browse()->click();
    EXPECT_TRUE(pick.Acted());
    // The caret after Hello, position 5, is where {tab} goes.
    EXPECT_EQ(dialog.Row(1).Text(), "Hello{tab} world");
}

TEST_F(WizardDialog, NestedWizardKeepsTheNegation) {
    CEditDlg dialog(nullptr);
    dialog.SetLine("If(!WindowActive(\"Editor\"),Beep())");
    // The inner wizard opens on the condition without its !, and the ! is put back in front of the
    // answer.
    ModalAction<CEditDlg> nested([](CEditDlg& inner) {
        EXPECT_EQ(inner.CommandBox()->currentText(), "WindowActive");
        inner.Row(1).SetText("Notes");
        inner.accept();
    });
    dialog.Row(1).Browse()->click();
    EXPECT_TRUE(nested.Acted());
    EXPECT_EQ(dialog.Row(1).Text(), "!WindowActive(\"Notes\")");
}

TEST_F(WizardDialog, LabelChooserOffersTheMacrosLabels) {
    CEditDlg dialog(nullptr);
    // Labels are offered in the order given; index 1 picks :Cleanup, which fills the required
    // parameter and enables OK.
    dialog.SetLabels({":Start", ":Cleanup"});
    dialog.SetCommandName("GoTo");
    QStringList offered;
    ModalAction<CLabelChooserDlg> choose([&](CLabelChooserDlg& chooser) {
        auto* labels = chooser.findChild<QComboBox*>("labels");
        ASSERT_NE(labels, nullptr);
        for (int i = 0; i < labels->count(); ++i) offered << labels->itemText(i);
        labels->setCurrentIndex(1);
        chooser.accept();
    });
    dialog.Row(1).Browse()->click();
    EXPECT_EQ(offered, QStringList({":Start", ":Cleanup"}));
    EXPECT_EQ(dialog.Row(1).Text(), ":Cleanup");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(WizardDialog, CancelledChooserChangesNothing) {
    CEditDlg dialog(nullptr);
    dialog.SetLine("GetSystem(%V,USER_NAME)");
    const QString before = dialog.Row(2).Text();
    QStringList offered;
    ModalAction<CListChooserDlg> cancel([&](CListChooserDlg& chooser) {
        offered = Entries(*chooser.List());
        // The chooser opens with the row's current value selected; rejecting it leaves the row as
        // it was.
        EXPECT_EQ(chooser.Choice(), before);
        chooser.reject();
    });
    dialog.Row(2).Browse()->click();
    EXPECT_TRUE(offered.contains(before)) << offered.join(",").toStdString();
    EXPECT_EQ(dialog.Row(2).Text(), before);
}

}  // namespace
