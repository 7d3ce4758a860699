// The progress window through the host: one window, its description,
// limits and index, the Cancel flag, the parts not asked for hidden, and
// hiding that destroys it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <climits>

#include "offscreen_host.h"

namespace {

// Every top-level widget named VeskProgress, hidden ones included, so a leftover window is counted
// too.
QList<QWidget*> ProgressWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("VeskProgress")) windows.push_back(w);
    return windows;
}

// Null when there is no window or more than one.
QWidget* TheProgressWindow() {
    const QList<QWidget*> windows = ProgressWindows();
    return windows.size() == 1 ? windows.front() : nullptr;
}

QPushButton* CancelButton(QWidget& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel")) return button;
    return nullptr;
}

// TearDown hides the window so each test starts with none; all tests share the one offscreen host.
class ProgressTest : public testing::Test {
  protected:
    void TearDown() override { host.ProgressHide(); }
    IDialogHost& host = dialogtest::OffscreenHost();
};

TEST_F(ProgressTest, ShowsTitleDescriptionLimitsAndIndex) {
    // From their use here, the style's fields are given as bar, stays on top, Cancel; the default
    // style is used where those do not matter.
    host.ProgressShow(ProgressStyle{});
    host.ProgressDescription("Copying files", "Backup");
    host.ProgressLimits(10, 20);
    host.ProgressIndex(15);
    QWidget* window = TheProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(window->findChild<QLabel*>()->text(), QStringLiteral("Copying files"));
    auto* bar = window->findChild<QProgressBar*>();
    EXPECT_EQ(bar->minimum(), 10);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 15);
}

TEST_F(ProgressTest, EmptyTitleKeepsTheTitle) {
    host.ProgressShow(ProgressStyle{});
    host.ProgressDescription("one", "Backup");
    // An empty title leaves the earlier one in place; the description still changes.
    host.ProgressDescription("two", "");
    EXPECT_EQ(TheProgressWindow()->windowTitle(), QStringLiteral("Backup"));
}

struct BarCase {
    long low, high, index;
    int minimum, maximum, value;
};

// Worked cases: 25 and 5 are held to 20 and 10; limits beyond int are narrowed to INT_MAX, which
// also holds 4000000000; a low of 30 above a high of 10 makes both limits and the value 30.
TEST_F(ProgressTest, IndexIsHeldWithinTheLimits) {
    const BarCase cases[] = {
        {0, 100, 50, 0, 100, 50},
        {10, 20, 25, 10, 20, 20},
        {10, 20, 5, 10, 20, 10},
        {-5, 5, -5, -5, 5, -5},
        {0, 5000000000L, 4000000000L, 0, INT_MAX, INT_MAX},
        {30, 10, 12, 30, 30, 30},
    };
    // One window and one bar serve every case, so each case's limits replace the previous ones
    // before its index is set.
    host.ProgressShow(ProgressStyle{});
    auto* bar = TheProgressWindow()->findChild<QProgressBar*>();
    for (const BarCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " at " +
                     std::to_string(c.index));
        host.ProgressLimits(c.low, c.high);
        host.ProgressIndex(c.index);
        EXPECT_EQ(bar->minimum(), c.minimum);
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->value(), c.value);
    }
}

TEST_F(ProgressTest, WindowGrowsWithItsDescription) {
    host.ProgressShow(ProgressStyle{});
    host.ProgressDescription("Short", "Backup");
    QWidget* window = TheProgressWindow();
    const QSize small = window->size();
    host.ProgressDescription("Line one\nLine two\nLine three\nLine four", "Backup");
    EXPECT_GT(window->height(), small.height());
    host.ProgressDescription(std::string(400, 'w'), "Backup");
    EXPECT_GT(window->width(), small.width());
    // 400 characters on one line would be far wider than 1000 pixels unless the text wraps.
    EXPECT_LE(window->width(), 1000);  // wraps instead of running off the screen
}

struct PartsCase {
    bool showBar;
    bool showCancel;
};

TEST_F(ProgressTest, BarAndCancelShowOnlyWhenAskedFor) {
    const PartsCase cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.showBar) + std::to_string(c.showCancel));
        // Each case shows a window and hides it at the end, so the next case's Show builds a fresh
        // one.
        host.ProgressShow(ProgressStyle{c.showBar, false, c.showCancel});
        QWidget* window = TheProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->findChild<QProgressBar*>()->isVisible(), c.showBar);
        EXPECT_EQ(CancelButton(*window)->isVisible(), c.showCancel);
        host.ProgressHide();
    }
}

TEST_F(ProgressTest, CancelRaisesTheFlagAndLeavesTheWindowOpen) {
    host.ProgressShow(ProgressStyle{true, false, true});
    EXPECT_FALSE(host.ProgressCancelled());
    QWidget* window = TheProgressWindow();
    QTest::mouseClick(CancelButton(*window), Qt::LeftButton);
    EXPECT_TRUE(host.ProgressCancelled());
    // The same window stays in place, not a replacement.
    EXPECT_EQ(TheProgressWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ProgressTest, CloseBoxDoesNotCloseIt) {
    host.ProgressShow(ProgressStyle{});
    QWidget* window = TheProgressWindow();
    // The close request is refused, as it is for a window manager's close box.
    window->close();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ProgressTest, SecondShowKeepsOneWindow) {
    host.ProgressShow(ProgressStyle{});
    QWidget* first = TheProgressWindow();
    // A second Show while a window is open reuses it instead of adding another.
    host.ProgressShow(ProgressStyle{});
    EXPECT_EQ(ProgressWindows().size(), 1);
    EXPECT_EQ(TheProgressWindow(), first);
}

TEST_F(ProgressTest, HideDestroysTheWindowAndTheCommandsThenDoNothing) {
    host.ProgressShow(ProgressStyle{true, false, true});
    QTest::mouseClick(CancelButton(*TheProgressWindow()), Qt::LeftButton);
    QPointer<QWidget> window = TheProgressWindow();
    host.ProgressHide();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(ProgressWindows().isEmpty());
    host.ProgressDescription("gone", "gone");
    host.ProgressLimits(0, 10);
    host.ProgressIndex(5);
    // The flag raised before Hide reads false afterwards, and none of the commands after Hide
    // brings a window back.
    EXPECT_FALSE(host.ProgressCancelled());
    EXPECT_TRUE(ProgressWindows().isEmpty());
}

TEST_F(ProgressTest, TopmostWindowStaysOnTop) {
    // The second style field asks for stays-on-top; bar and Cancel are set to true and false.
    host.ProgressShow(ProgressStyle{true, true, false});
    EXPECT_TRUE(TheProgressWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
