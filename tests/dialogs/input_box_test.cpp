// The input box through the host: typed text with OK or Enter, Cancel and
// Esc keeping the answer, hidden characters in password mode.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "modal_driver.h"
#include "offscreen_host.h"

namespace {

using dialogtest::CModalDriver;
using B = QDialogButtonBox;

// The four ways to end the box; FinishWith performs each one on the open dialog.
enum class Finish { kOkButton, kEnter, kCancelButton, kEscape };

struct InputCase {
    bool password;
    Finish finish;
    int answer;
};

// OK and Enter answer kIdOk; Cancel and Esc answer kIdCancel. Each case is tried with and without
// password mode, apart from Esc, which is listed only without it.
const InputCase kCases[] = {
    {false, Finish::kOkButton, kIdOk},         {false, Finish::kEnter, kIdOk},
    {false, Finish::kCancelButton, kIdCancel}, {false, Finish::kEscape, kIdCancel},
    {true, Finish::kOkButton, kIdOk},          {true, Finish::kEnter, kIdOk},
    {true, Finish::kCancelButton, kIdCancel},
};

void FinishWith(QDialog& dialog, QLineEdit& edit, Finish finish) {
    switch (finish) {
        case Finish::kOkButton:
            dialogtest::Click(dialogtest::FindButton(dialog, B::Ok));
            break;
        case Finish::kEnter:
            QTest::keyClick(&edit, Qt::Key_Return);
            break;
        case Finish::kCancelButton:
            dialogtest::Click(dialogtest::FindButton(dialog, B::Cancel));
            break;
        case Finish::kEscape:
            QTest::keyClick(&edit, Qt::Key_Escape);
            break;
    }
}

TEST(InputBoxTest, TypedTextIsTheAnswerOfOkOnly) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // Non-ASCII letters and a trailing space check that the answer comes back exactly as typed,
    // not trimmed or narrowed.
    const QString typed = QStringLiteral("Grüße, 42 ");
    for (const InputCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.password) + " finish " +
                     std::to_string(static_cast<int>(c.finish)));
        // The driver acts from inside InputBox's modal loop, so it is built before the call that
        // blocks.
        CModalDriver driver([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Name"));
            auto* edit = dialog.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->echoMode(), c.password ? QLineEdit::Password : QLineEdit::Normal);
            EXPECT_EQ(dialog.focusWidget(), edit);
            dialogtest::Type(edit, typed);
            FinishWith(dialog, *edit, c.finish);
        });
        // The sentinel shows that Cancel and Esc leave the caller's string alone; only OK writes
        // to it.
        std::string answer = "unchanged";
        EXPECT_EQ(host.InputBox("Your name:", "Name", c.password, answer), c.answer);
        EXPECT_EQ(answer, c.answer == kIdOk ? typed.toStdString() : "unchanged");
    }
}

}  // namespace
