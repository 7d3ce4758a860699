// The editor's main window on the test X server with its window manager:
// first and later starts, the title, the saved placement, the question when
// the file changed outside, Tab between the panes, a close whose save fails.
// Screenshots go to VESK_SCREENSHOT_DIR for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

#include "app/catalogue_drag.h"
#include "browser/orvdt_tree.h"
#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "frame/main_frame.h"
#include "gui_test_support.h"
#include "harness/x11_test_display.h"
#include "modal_driver.h"
#include "support/file_size_limit.h"
#include "support/isolated_settings.h"
#include "view/orvdl_view.h"

using dialogtest::Click;
using dialogtest::CModalDriver;
using dialogtest::FindButton;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using guitest::DisplayApplication;
using guitest::kWindowWaitMs;
using guitest::SaveScreenshot;
using guitest::ShowActive;
constexpr int kBeepId = 18;

QStringList ShownToolbars(const CMainFrame& frame) {
    QStringList shown;
    for (const QToolBar* bar : frame.findChildren<QToolBar*>())
        if (!bar->isHidden()) shown << bar->windowTitle();
    return shown;
}

// Presses the message box button of that role. A programmatic press: a
// synthetic mouse click on a box that has only just been shown was once lost
// under load, leaving the box open until the driver's guard.
void Answer(QDialog& dialog, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr) << dialog.windowTitle().toStdString();
    QAbstractButton* pressed = box->button(button);
    ASSERT_NE(pressed, nullptr) << box->text().toStdString();
    pressed->click();
}

class EditorWindow : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(DisplayApplication(), nullptr) << "the test X server cannot be opened";
        // Every window here is an established user's: no QuickStart.
        WriteProfileInt("Settings", "FirstTimeFlag", 1);
    }

    std::unique_ptr<CMainFrame> NewFrame() {
        auto frame = std::make_unique<CMainFrame>(m_doc);
        m_doc.OnNewDocument();
        return frame;
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    QString Macro(const std::string& name, const std::string& text) {
        WriteFile(File(name), text);
        return QString::fromStdString(File(name));
    }

    testsupport::IsolatedSettings m_settings;
    COrvdlDoc m_doc;
};

TEST_F(EditorWindow, FirstStartShowsTheMainBarAndQuickStartOnce) {
    WriteProfileInt("Settings", "FirstTimeFlag", 0);
    {
        auto frame = NewFrame();
        EXPECT_EQ(ShownToolbars(*frame), QStringList{"Main"});
        ASSERT_TRUE(ShowActive(*frame));
        SaveScreenshot(*frame, "editor-first-start");
        CModalDriver driver([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Welcome to Orvandel");
            const auto radios = dialog.findChildren<QRadioButton*>();
            ASSERT_EQ(radios.size(), 5);
            EXPECT_TRUE(radios.front()->isChecked());
            radios.back()->setChecked(true);
            Click(FindButton(dialog, QDialogButtonBox::Ok));
        });
        frame->ShowQuickStartOnce();
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Acted(); }, kWindowWaitMs));
        EXPECT_EQ(GetProfileInt("Settings", "FirstTimeFlag", 0), 1);
        frame->close();
    }
    // Later starts show every bar but Internet, unless a saved layout says
    // otherwise.
    WriteProfileString("General", "BarState", "");
    {
        auto later = NewFrame();
        EXPECT_EQ(ShownToolbars(*later),
                  (QStringList{"Main", "Conditions", "Basic", "Advanced", "Windows", "System"}));
        ASSERT_TRUE(ShowActive(*later));
        later->findChildren<QToolBar*>().back()->toggleViewAction()->trigger();
        later->close();
    }
    EXPECT_EQ(ShownToolbars(*NewFrame()), (QStringList{"Main", "Conditions", "Basic", "Advanced",
                                                       "Windows", "System", "Internet"}));
}

TEST_F(EditorWindow, TitleFollowsTheDocument) {
    auto frame = NewFrame();
    EXPECT_EQ(frame->windowTitle(), "Untitled - Quorvane Orvandel");
    ASSERT_TRUE(frame->OpenDocumentFile(Macro("m.ov", "Beep()\r\n")));
    EXPECT_EQ(frame->windowTitle(), "m.ov - Quorvane Orvandel");
    // A file that is no macro leaves the open one as it was.
    CModalDriver driver([](QDialog& dialog) { Answer(dialog, QMessageBox::Ok); });
    EXPECT_FALSE(frame->OpenDocumentFile("/dev/zero"));
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(m_doc.m_lines, std::vector<std::string>{"Beep()"});
}

TEST_F(EditorWindow, PlacementIsSavedAndRestored) {
    const QRect wanted(120, 140, 760, 560);
    {
        auto frame = NewFrame();
        ASSERT_TRUE(ShowActive(*frame));
        frame->setGeometry(wanted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->geometry() == wanted; }, kWindowWaitMs));
        frame->close();
    }
    const auto saved = GetProfileString("Settings", "WindowPos");
    EXPECT_EQ(saved, "0,1,-1,-1,-1,-1,120,140,880,700");
    EXPECT_EQ(NewFrame()->geometry(), wanted);
    // A malformed value is ignored: the window takes its default size.
    WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,120,140,880");
    EXPECT_NE(NewFrame()->geometry(), wanted);
}

TEST_F(EditorWindow, AsksOncePerOutsideChangeAndReloadsOnYes) {
    auto frame = NewFrame();
    ASSERT_TRUE(frame->OpenDocumentFile(Macro("m.ov", "Beep()\r\n")));
    ASSERT_TRUE(ShowActive(*frame));
    // Another window takes the activation and gives it back.
    QWidget other;
    other.resize(200, 100);
    other.show();
    const auto reactivate = [&] {
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(frame.get());
    };

    WriteFile(File("m.ov"), "Delay(1)\r\n");
    {
        CModalDriver driver([](QDialog& dialog) {
            EXPECT_NE(qobject_cast<QMessageBox*>(&dialog)->text().indexOf("modified outside"), -1);
            Answer(dialog, QMessageBox::No);
        });
        reactivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Acted(); }, kWindowWaitMs));
    }
    EXPECT_EQ(m_doc.m_lines, std::vector<std::string>{"Beep()"});
    // The change is known now: coming back asks nothing more.
    EXPECT_FALSE(m_doc.IsFileChangedOutside());

    WriteFile(File("m.ov"), "Delay(2)\r\n");
    CModalDriver driver([](QDialog& dialog) { Answer(dialog, QMessageBox::Yes); });
    reactivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Acted(); }, kWindowWaitMs));
    EXPECT_EQ(m_doc.m_lines, std::vector<std::string>{"Delay(2)"});
}

TEST_F(EditorWindow, TabMovesTheFocusBetweenThePanes) {
    auto frame = NewFrame();
    ASSERT_TRUE(ShowActive(*frame));
    QWidget* list = frame->View().FocusTarget();
    auto* tree = frame->findChild<QTreeWidget*>();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }, kWindowWaitMs));
    QTest::keyClick(tree, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, kWindowWaitMs));
}

TEST_F(EditorWindow, CloseWhoseSaveFailsKeepsTheWindowAndTheFile) {
    auto frame = NewFrame();
    ASSERT_TRUE(frame->OpenDocumentFile(Macro("m.ov", "old\r\n")));
    ASSERT_TRUE(ShowActive(*frame));
    m_doc.m_lines.assign(1000, std::string(100, 'x'));
    m_doc.SetModifiedFlag(true);
    const testsupport::FileSizeLimit limit(4096);
    std::unique_ptr<CModalDriver> failureDriver;
    CModalDriver saveDriver([&](QDialog& question) {
        // The failure box shows while Yes is being handled.
        failureDriver = std::make_unique<CModalDriver>([](QDialog& failure) {
            EXPECT_NE(qobject_cast<QMessageBox*>(&failure)->text().indexOf("Could not save"), -1);
            Answer(failure, QMessageBox::Ok);
        });
        Answer(question, QMessageBox::Yes);
    });
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(saveDriver.Acted());
    ASSERT_NE(failureDriver, nullptr);
    EXPECT_TRUE(failureDriver->Acted());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(ReadFile(File("m.ov")), "old\r\n");
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.SetModifiedFlag(false);
}

TEST_F(EditorWindow, TheBrowserAddsByDoubleClickAndByDrop) {
    auto frame = NewFrame();
    ASSERT_TRUE(frame->OpenDocumentFile(Macro("m.ov", "Delay(1)\r\nDelay(2)\r\n")));
    ASSERT_TRUE(ShowActive(*frame));
    auto* tree = frame->findChild<COrvdtTree*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* beep = tree->FindItem(kBeepId);
    ASSERT_NE(beep, nullptr);
    tree->scrollToItem(beep);
    const QPoint onBeep = tree->visualItemRect(beep).center();
    // A command without parameters goes in at once, in front of the selection:
    // a click, then the second press as a double click, as X delivers them.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, onBeep);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, onBeep);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, onBeep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_doc.m_lines.size() == 3; }, kWindowWaitMs));
    EXPECT_EQ(m_doc.m_lines, (std::vector<std::string>{"Beep()", "Delay(1)", "Delay(2)"}));

    // Dropped on the last line: in front of it.
    auto* list = qobject_cast<QAbstractItemView*>(frame->View().FocusTarget());
    ASSERT_NE(list, nullptr);
    QMimeData data;
    data.setData(kCatalogueMimeType, QByteArray::number(beep->data(0, Qt::UserRole).toInt()));
    const QPoint onLast = list->visualRect(list->model()->index(2, 0)).center();
    QDragEnterEvent enter(onLast, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(onLast, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(m_doc.m_lines,
              (std::vector<std::string>{"Beep()", "Delay(1)", "Beep()", "Delay(2)"}));
}

}  // namespace
