// Message boxes through the host: the answer of every button of every set,
// Esc and the close box, the time-out and its countdown in the title.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "offscreen_host.h"

namespace {

using dialogtest::CModalDriver;
using dialogtest::FindButton;
using B = QDialogButtonBox;

// Fixed text and question icon; the default caption matches the title the set test expects.
MessageBoxRequest Box(unsigned buttons, const std::string& caption = "Question") {
    MessageBoxRequest request;
    request.text = "Go on?";
    request.caption = caption;
    request.buttons = buttons;
    request.icon = kMbIconQuestion;
    return request;
}

struct SetCase {
    unsigned set;
    B::StandardButtons offered;
};

// Each button set constant and the standard buttons its box must offer.
const SetCase kSets[] = {
    {kMbOk, B::Ok},
    {kMbOkCancel, B::Ok | B::Cancel},
    {kMbAbortRetryIgnore, B::Abort | B::Retry | B::Ignore},
    {kMbYesNoCancel, B::Yes | B::No | B::Cancel},
    {kMbYesNo, B::Yes | B::No},
    {kMbRetryCancel, B::Retry | B::Cancel},
};

struct ButtonCase {
    unsigned set;
    B::StandardButton button;
    int answer;
};

// Every button of every set with the code it must return.
const ButtonCase kButtons[] = {
    {kMbOk, B::Ok, kIdOk},
    {kMbOkCancel, B::Ok, kIdOk},
    {kMbOkCancel, B::Cancel, kIdCancel},
    {kMbAbortRetryIgnore, B::Abort, kIdAbort},
    {kMbAbortRetryIgnore, B::Retry, kIdRetry},
    {kMbAbortRetryIgnore, B::Ignore, kIdIgnore},
    {kMbYesNoCancel, B::Yes, kIdYes},
    {kMbYesNoCancel, B::No, kIdNo},
    {kMbYesNoCancel, B::Cancel, kIdCancel},
    {kMbYesNo, B::Yes, kIdYes},
    {kMbYesNo, B::No, kIdNo},
    {kMbRetryCancel, B::Retry, kIdRetry},
    {kMbRetryCancel, B::Cancel, kIdCancel},
};

TEST(MessageBoxTest, EachSetOffersItsButtonsUnderItsCaption) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const SetCase& c : kSets) {
        SCOPED_TRACE("set " + std::to_string(c.set));
        CModalDriver driver([&c](QDialog& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Question"));
            EXPECT_EQ(dialogtest::OfferedButtons(box), c.offered);
            // Closing with kIdOk only ends the box; this test checks titles and buttons, not the
            // answer.
            box.done(kIdOk);
        });
        host.MessageBox(Box(c.set));
        // Fails when the driver never saw a modal dialog, meaning MessageBox returned without
        // showing one.
        EXPECT_TRUE(driver.Acted());
    }
}

TEST(MessageBoxTest, EachButtonAnswersItsCode) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE("set " + std::to_string(c.set) + " answer " + std::to_string(c.answer));
        CModalDriver driver([&c](QDialog& box) { dialogtest::Click(FindButton(box, c.button)); });
        EXPECT_EQ(host.MessageBox(Box(c.set)), c.answer);
    }
}

// -1: Esc and the close box leave the box open.
struct EscapeCase {
    unsigned set;
    int answer;
};

// A set with Cancel answers Cancel, the lone OK answers OK, and Yes/No and Abort/Retry/Ignore have
// no escape answer.
const EscapeCase kEscapes[] = {
    {kMbOk, kIdOk},
    {kMbOkCancel, kIdCancel},
    {kMbYesNoCancel, kIdCancel},
    {kMbRetryCancel, kIdCancel},
    {kMbYesNo, -1},
    {kMbAbortRetryIgnore, -1},
};

TEST(MessageBoxTest, EscapeAnswersCancelOrOkOrNothing) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const EscapeCase& c : kEscapes) {
        SCOPED_TRACE("set " + std::to_string(c.set));
        CModalDriver driver([&c](QDialog& box) {
            QTest::keyClick(&box, Qt::Key_Escape);
            // Where Esc gives no answer the box must still be showing; ending it with kIdRetry, a
            // code Esc never gives here, lets the expectation tell the two outcomes apart.
            if (c.answer >= 0) return;
            EXPECT_TRUE(box.isVisible());
            box.done(kIdRetry);
        });
        EXPECT_EQ(host.MessageBox(Box(c.set)), c.answer >= 0 ? c.answer : kIdRetry);
    }
}

TEST(MessageBoxTest, CloseBoxAnswersCancelOrOkOrNothing) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const EscapeCase& c : kEscapes) {
        SCOPED_TRACE("set " + std::to_string(c.set));
        CModalDriver driver([&c](QDialog& box) {
            box.close();  // as the window manager's close box asks
            if (c.answer >= 0) return;
            EXPECT_TRUE(box.isVisible());
            box.done(kIdRetry);
        });
        EXPECT_EQ(host.MessageBox(Box(c.set)), c.answer >= 0 ? c.answer : kIdRetry);
    }
}

// Enter answers the first button of the set, as the pairs show: Yes, Abort, Retry.
TEST(MessageBoxTest, EnterTakesTheFirstButton) {
    IDialogHost& host = dialogtest::OffscreenHost();
    const std::pair<unsigned, int> cases[] = {{kMbOk, kIdOk},
                                              {kMbYesNo, kIdYes},
                                              {kMbAbortRetryIgnore, kIdAbort},
                                              {kMbRetryCancel, kIdRetry}};
    for (const auto& [set, answer] : cases) {
        SCOPED_TRACE("set " + std::to_string(set));
        CModalDriver driver([](QDialog& box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(host.MessageBox(Box(set)), answer);
    }
}

TEST(MessageBoxTest, TextIsShownAsWrittenNotAsMarkup) {
    IDialogHost& host = dialogtest::OffscreenHost();
    MessageBoxRequest request = Box(kMbOk);
    // Tags, a bare < and & would change or vanish if read as rich text; the label must show them
    // unchanged in plain-text format.
    request.text = "<b>5 < 6</b> & more";
    CModalDriver driver([&request](QDialog& box) {
        auto* text = box.findChild<QLabel*>(QStringLiteral("text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text().toStdString(), request.text);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        box.done(kIdOk);
    });
    host.MessageBox(request);
}

TEST(MessageBoxTest, TopmostBoxStaysOnTop) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const bool topmost : {false, true}) {
        MessageBoxRequest request = Box(kMbOk);
        request.topmost = topmost;
        CModalDriver driver([topmost](QDialog& box) {
            EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
            box.done(kIdOk);
        });
        host.MessageBox(request);
    }
}

struct TimeoutCase {
    std::string caption;
    int timeoutMs;
    bool countdown;
    std::vector<std::string> titles;  // in the order shown
};

// Repeats a 15-character phrase until the text reaches 3000 characters, then adds "end", so both
// calls in the cases give the same string.
std::string LongCaption() {
    std::string caption;
    while (caption.size() < 3000) caption += "a long caption ";
    return caption + "end";
}

TEST(MessageBoxTest, TimeOutClosesTheBoxAndCountsTheTitleDown) {
    IDialogHost& host = dialogtest::OffscreenHost();
    // Titles end at ": 1", so the box closes without ever showing ": 0": 2000 ms shows 2 then 1,
    // 1500 ms starts at 1. Without a countdown the title never changes, and the long caption is
    // kept whole.
    const TimeoutCase cases[] = {
        {"Count down", 2000, true, {"Count down : 2", "Count down : 1"}},
        {"Quiet", 1000, false, {"Quiet"}},
        {LongCaption(), 1500, true, {LongCaption() + " : 1"}},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.caption.substr(0, 20));
        std::vector<std::string> titles;
        // The title is recorded when the box first shows; the connection then appends each later
        // change, giving the order shown.
        CModalDriver driver([&titles](QDialog& box) {
            titles.push_back(box.windowTitle().toStdString());
            QObject::connect(
                &box, &QWidget::windowTitleChanged, &box,
                [&titles](const QString& title) { titles.push_back(title.toStdString()); });
        });
        MessageBoxRequest request = Box(kMbYesNo, c.caption);
        request.timeoutMs = c.timeoutMs;
        request.showCountdown = c.countdown;
        // Every case answers kIdTimedOut, even for the Yes/No set, whose buttons would never give
        // it.
        EXPECT_EQ(host.MessageBox(request), kIdTimedOut);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(MessageBoxTest, ButtonBeforeTheTimeOutAnswersTheButton) {
    IDialogHost& host = dialogtest::OffscreenHost();
    MessageBoxRequest request = Box(kMbOkCancel);
    // 60 s shows as ": 60" at once, so the first title already carries the countdown.
    request.timeoutMs = 60000;
    request.showCountdown = true;
    CModalDriver driver([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Question : 60"));
        dialogtest::Click(FindButton(box, B::Cancel));
    });
    EXPECT_EQ(host.MessageBox(request), kIdCancel);
}

}  // namespace
