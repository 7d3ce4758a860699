// The download window through the host: where from and where to, the bar
// and the bytes so far, Cancel (button or close box) that raises a flag and
// leaves the window open, and hiding that destroys it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "offscreen_host.h"
#include "qtdialogs/download_file_dialog.h"

namespace {

// Counts every top-level widget named VeskDownload, hidden ones too, and returns one only when
// there is exactly one. A stale window left beside a new one, or none at all, gives null.
QWidget* TheDownloadWindow() {
    QWidget* found = nullptr;
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("VeskDownload")) found = w, ++count;
    return count == 1 ? found : nullptr;
}

bool HasLabel(QWidget& window, const QString& text) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

// Finds the button by its label; null when no button reads Cancel.
QPushButton* CancelButton(QWidget& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel")) return button;
    return nullptr;
}

// TearDown hides the window so each test starts with none. Every test shares the one offscreen
// host.
class DownloadWindowTest : public testing::Test {
  protected:
    void TearDown() override { host.DownloadHide(); }
    IDialogHost& host = dialogtest::OffscreenHost();
};

TEST_F(DownloadWindowTest, ShowsWhereFromWhereToAndTheBytesSoFar) {
    host.DownloadShow("http://example.org/big.iso", "/home/ann/big.iso");
    QWidget* window = TheDownloadWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(HasLabel(*window, QStringLiteral("http://example.org/big.iso")));
    EXPECT_TRUE(HasLabel(*window, QStringLiteral("/home/ann/big.iso")));
    auto* bar = window->findChild<QProgressBar*>();
    host.DownloadUpdate(512 * 1024, 2 * 1024 * 1024);
    // 512 KB of 2 MB is a quarter, so value times four equals the maximum whatever scale the bar
    // uses.
    EXPECT_EQ(bar->value() * 4, bar->maximum());
    EXPECT_TRUE(HasLabel(*window, QStringLiteral("512 KB of 2.0 MB")));
    // A total of -1 means the size is unknown: the bar's maximum becomes 0, Qt's busy form, and
    // the label gives only the amount received, 3000 bytes read as 3 KB.
    host.DownloadUpdate(3000, -1);
    EXPECT_EQ(bar->maximum(), 0) << "a size not known shows a busy bar";
    EXPECT_TRUE(HasLabel(*window, QStringLiteral("3 KB")));
}

TEST_F(DownloadWindowTest, CancelAndCloseBoxRaiseTheFlagAndLeaveTheWindowOpen) {
    // Both passes use the same host, so the second Show must clear the flag the first pass raised.
    for (bool useCloseBox : {false, true}) {
        SCOPED_TRACE(useCloseBox ? "close box" : "button");
        host.DownloadShow("http://example.org/a", "/tmp/a");
        EXPECT_FALSE(host.DownloadCancelled());
        QWidget* window = TheDownloadWindow();
        ASSERT_NE(window, nullptr);
        if (useCloseBox)
            window->close();
        else
            QTest::mouseClick(CancelButton(*window), Qt::LeftButton);
        EXPECT_TRUE(host.DownloadCancelled());
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(DownloadWindowTest, ShowAgainStartsAFreshWindowAndHideDestroysIt) {
    host.DownloadShow("http://example.org/a", "/tmp/a");
    QTest::mouseClick(CancelButton(*TheDownloadWindow()), Qt::LeftButton);
    host.DownloadShow("http://example.org/b", "/tmp/b");
    ASSERT_NE(TheDownloadWindow(), nullptr);
    EXPECT_FALSE(host.DownloadCancelled());
    QPointer<QWidget> window = TheDownloadWindow();
    host.DownloadHide();
    // QPointer becomes null only when the widget is deleted, so this proves Hide destroys the
    // window rather than hiding it.
    EXPECT_TRUE(window.isNull());
    host.DownloadUpdate(10, 20);
    EXPECT_FALSE(host.DownloadCancelled());
    EXPECT_EQ(TheDownloadWindow(), nullptr);
}

struct AmountCase {
    std::uint64_t received;
    std::int64_t total;
    const char* text;
};

// Worked cases: below 1024 the bytes are whole; 1536 × 1024 is 1.5 MB; 5 << 30 is 5.0 GB; a known
// total of 0 still gets its "of" part.
TEST(DownloadAmount, SizesReadAsAPersonWouldSayThem) {
    const AmountCase cases[] = {
        {0, -1, "0 bytes"},           {1023, -1, "1023 bytes"},
        {1024, 4096, "1 KB of 4 KB"}, {1536 * 1024, 3 * 1024 * 1024, "1.5 MB of 3.0 MB"},
        {5ULL << 30, -1, "5.0 GB"},   {0, 0, "0 bytes of 0 bytes"},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(DescribeDownloadAmount(c.received, c.total), c.text);
}

}  // namespace
