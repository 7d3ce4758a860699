// Every dialog kind on the test X server with its window manager: it opens
// raised and active, is photographed with the window manager's frame (PNG
// under VESK_SCREENSHOT_DIR, for a person to look at), then answered.
// A time-out box closes by itself without sending a key anywhere.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <optional>

#include "engine/macro.h"
#include "harness/tray_host.h"
#include "harness/x11_test_display.h"
#include "modal_driver.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "qtdialogs/message_box_ex.h"
#include "qtdialogs/qt_dialog_host.h"
#include "support/temp_dir.h"

namespace {

using dialogtest::CModalDriver;
using dialogtest::FindButton;
using B = QDialogButtonBox;

// A generous limit for conditions that hold within moments on an idle
// machine; a loaded one may take much longer.
constexpr int kFrameWaitMs = 30000;
// Pause between two looks at the tray in SettledIcon; with kTrayWaitMs that allows 20000 / 300 =
// 66 looks.
constexpr int kSettleMs = 300;
constexpr int kTrayWaitMs = 20000;

// Returns nullptr when the test X server is not in use, which makes SetUp fail. QT_QPA_PLATFORM is
// unset before the Qt host is created, so an offscreen setting left in the environment cannot
// replace the xcb platform that SetUp asserts.
IDialogHost* DisplayHost() {
    if (!testsupport::UseTestDisplay()) return nullptr;
    unsetenv("QT_QPA_PLATFORM");
    return CreateQtDialogHost();
}

class ScreenshotTest : public testing::Test {
  protected:
    void SetUp() override {
        host = DisplayHost();
        ASSERT_NE(host, nullptr) << "the test X server cannot be opened";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    IDialogHost* host = nullptr;
};

// Counts the colours on every second pixel of every second row, a quarter of the pixels: a 400 x
// 300 area gives 200 x 150 = 30000 samples. An area not yet drawn, filled with one or two colours,
// stays far below the threshold Photograph uses.
int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Window 0 is the root window, so this reads the screen's pixels in `area`, frame decorations
// included, rather than one widget's rendering.
QImage GrabScreen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// The window manager's frame around a window: the ancestor just below the
// root, once the window manager has reparented the window into it.
std::optional<QRect> WindowManagerFrame(WId window) {
    // A connection separate from Qt's, on the default display, so the query tree and geometry
    // replies are read here without going through Qt's event handling.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t outer = static_cast<xcb_window_t>(window);
    std::optional<QRect> frame;
    // Climbs at most 16 parents. The climb ends at the ancestor whose parent is the root, at a
    // failed query, or after 16 levels with no frame found.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr);
        if (!tree) break;
        const xcb_window_t parent = tree->parent;
        const bool atTop = parent == tree->root;
        free(tree);
        if (!atTop) {
            outer = parent;
            continue;
        }
        // The window itself still sits directly under the root, so nothing has reparented it yet
        // and the result stays empty.
        if (outer == window) break;  // not framed yet
        if (xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outer), nullptr)) {
            // The top ancestor's parent is the root, so x and y are already screen coordinates.
            // The border lies outside width and height on both sides: width 400 with border 1
            // gives 402.
            frame =
                QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            free(g);
        }
        break;
    }
    xcb_disconnect(connection);
    return frame;
}

// Waits until the window manager has framed the window and the window shows
// on the screen, then saves the frame's area of the screen.
void Photograph(QWidget& window, const char* kind) {
    std::optional<QRect> frame;
    // The frame is read afresh on each poll, because the window manager reparents the window some
    // time after it is mapped.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (frame = WindowManagerFrame(window.winId())).has_value(); }, kFrameWaitMs))
        << kind << " was never framed by the window manager";
    // Draws the contents again now that the window sits inside its frame, before anything is
    // grabbed.
    window.repaint();
    // Placed once the frame stays where it is from one look to the next.
    std::optional<QRect> previous;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QRect> now = WindowManagerFrame(window.winId());
            // Needs two equal readings in a row; on the first poll `previous` is still empty, so
            // at least two polls happen.
            const bool still = now && previous && *now == *previous;
            previous = now;
            return still;
        },
        kFrameWaitMs))
        << kind << " never stayed in place";
    // Read again after the wait, because the frame found by the first wait may have moved before
    // it settled.
    frame = WindowManagerFrame(window.winId());
    ASSERT_TRUE(frame.has_value());
    QImage image;
    // Grabs again until more than 8 colours show, since the frame can be placed before the window
    // manager and the client have painted it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DistinctColours(image = GrabScreen(*frame)) > 8; },
                                kFrameWaitMs))
        << kind << " never showed on the screen";
    // `kind` becomes the PNG's file name, so each dialog kind must have its own name or its
    // picture overwrites another.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VESK_SCREENSHOT_DIR)));
    EXPECT_TRUE(image.save(QStringLiteral(VESK_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(kind))));
}

// A modal dialog opens active, on top, ready for a person.
void PhotographModal(QDialog& dialog, const char* kind) {
    // Checks that focus arrived and that Qt counts the dialog as the active window, before any
    // picture is taken.
    EXPECT_TRUE(dialogtest::WaitForKeyboardFocus(dialog, kFrameWaitMs))
        << kind << " did not become active";
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    Photograph(dialog, kind);
}

// The window that the window manager keeps this one above (WM_TRANSIENT_FOR).
HWND TransientFor(WId window) {
    // Its own connection, as in WindowManagerFrame. It asks for one 32-bit unit of
    // WM_TRANSIENT_FOR, typed WINDOW.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    HWND owner = kNoWindow;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                         XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        // The value length is in bytes, so only a property holding exactly one window id is read.
        // A missing or differently shaped property leaves kNoWindow.
        if (xcb_get_property_value_length(reply) == sizeof(xcb_window_t))
            owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
    }
    xcb_disconnect(connection);
    return owner;
}

// One message-box case: `buttons` and `icon` go into the request, `answerWith` is the button the
// driver clicks, and `answer` is the id MessageBox must return for that click.
struct BoxCase {
    const char* kind;
    unsigned buttons;
    unsigned icon;
    const char* text;
    B::StandardButton answerWith;
    int answer;
};

TEST_F(ScreenshotTest, MessageBoxes) {
    const BoxCase cases[] = {
        {"message_box_question", kMbYesNoCancel, kMbIconQuestion, "Save the changes to the report?",
         B::No, kIdNo},
        {"message_box_stop", kMbAbortRetryIgnore, kMbIconStop,
         "The file could not be copied because the disk is full. Free some space on the disk and "
         "choose Retry, or choose Ignore to go on without it.",
         B::Retry, kIdRetry},
        {"message_box_warning", kMbOkCancel, kMbIconExclamation, "Overwrite\nC:\\data\\old.txt?",
         B::Ok, kIdOk},
        {"message_box_information", kMbOk, kMbIconInformation, "Done.", B::Ok, kIdOk},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A driver made for each case, captured by reference to the case, lasts only for that loop
        // pass, so each box is handled by its own case's callback.
        CModalDriver driver([&c](QDialog& box) {
            PhotographModal(box, c.kind);
            dialogtest::Click(FindButton(box, c.answerWith));
        });
        MessageBoxRequest request;
        request.text = c.text;
        request.caption = "Orvandel macro";
        request.buttons = c.buttons;
        request.icon = c.icon;
        EXPECT_EQ(host->MessageBox(request), c.answer);
    }
}

TEST_F(ScreenshotTest, CountdownBox) {
    CModalDriver driver([](QDialog& box) {
        PhotographModal(box, "message_box_countdown");
        dialogtest::Click(FindButton(box, B::Yes));
    });
    MessageBoxRequest request;
    request.text = "Start the nightly run now?";
    request.caption = "Nightly run";
    request.buttons = kMbYesNo;
    request.icon = kMbIconQuestion;
    // The time-out is long enough that the driver's click on Yes comes first; a box that timed out
    // would return kIdTimedOut instead of kIdYes.
    request.timeoutMs = 30000;
    request.showCountdown = true;
    EXPECT_EQ(host->MessageBox(request), kIdYes);
}

TEST_F(ScreenshotTest, TimedOutBoxSendsNoKeys) {
    // The probe window is the place where a stray key would land once it has the focus.
    testsupport::FocusedProbe probe("dialogs-probe");
    MessageBoxRequest request;
    request.text = "Closes by itself.";
    request.caption = "Time-out";
    request.buttons = kMbOk;
    request.timeoutMs = 1000;
    request.showCountdown = true;
    // After about a second the box closes by itself; no driver exists here, so nothing answers it.
    EXPECT_EQ(host->MessageBox(request), kIdTimedOut);
    // Lets events left over from the closed box be handled before the probe is made active and its
    // keys are read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(platform::ActivateWindow(probe.Window()));
    ASSERT_TRUE(probe.Settle());
    // F12 must be the only key in the probe's record. Any Return or Escape that the closing box
    // let through would show up beside it.
    EXPECT_EQ(probe.Probe().Keys(), std::vector<std::string>{"F12"});
}

TEST_F(ScreenshotTest, BoxStaysWithTheWindowThatOwnsIt) {
    testsupport::ProbeWindow probe("dialogs-owner");
    // The probe runs as its own client. Its window is looked up by name only after it reports
    // being ready.
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const HWND owner = testsupport::WaitForWindow("dialogs-owner").id;
    ASSERT_NE(owner, kNoWindow);
    CModalDriver driver([owner](QDialog& box) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, kFrameWaitMs));
        // WM_TRANSIENT_FOR must name the probe's window, the owner handed to DoMessageBox, so the
        // window manager keeps the box above that window.
        EXPECT_EQ(TransientFor(box.winId()), owner);
        // Return goes to the box's default button, which for a box with only OK answers kIdOk.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    CMessageBoxEx box;
    EXPECT_EQ(box.DoMessageBox(owner, "Owned by the probe.", "Owned box",
                               unsigned{kMbOk} | unsigned{kMbIconInformation}, 0, 0),
              kIdOk);
}

// The docked icon once the tray has held the same window for a moment: Qt
// may dock a fresh window right after its first one.
HWND SettledIcon(const testsupport::TrayHost& tray) {
    HWND previous = kNoWindow;
    // Returns kNoWindow if the newest docked icon never reads the same in two looks running,
    // within kTrayWaitMs.
    for (int look = 0; look < kTrayWaitMs / kSettleMs; ++look) {
        QTest::qWait(kSettleMs);  // the docking is a conversation: keep the events flowing
        const std::vector<HWND> icons = tray.Read().icons;
        // The last entry is taken as the newest docked window; a window replaced by a fresh one is
        // skipped because the next look no longer matches it.
        const HWND current = icons.empty() ? kNoWindow : icons.back();
        if (current != kNoWindow && current == previous) return current;
        previous = current;
    }
    return kNoWindow;
}

TEST_F(ScreenshotTest, ClickOnTheStopIconStopsTheMacros) {
    testsupport::TrayHost tray;
    // The tray host stands in for the notification area on the test server. Its log is printed
    // when it is not ready.
    ASSERT_TRUE(tray.Ready()) << tray.Log();
    // Clears any stop request left from before, so that the check that no stop is pending before
    // the click means something.
    CMacro::ClearStopRequest();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kTrayWaitMs));
    host->ShowStopIcon("Stop the macro");
    const HWND icon = SettledIcon(tray);
    ASSERT_NE(icon, kNoWindow) << "no stop icon docked: " << tray.Log();
    // Exactly one docked window must remain after settling; a first window replaced by a fresh one
    // must not be left behind.
    EXPECT_EQ(tray.Read().icons.size(), 1u);
    const std::optional<POINT> centre = testsupport::TrayHost::ScreenCentre(icon);
    ASSERT_TRUE(centre.has_value());
    // A 40 x 40 square around the centre, cut to the screen so the grab never reaches past its
    // edges. A centre at (5, 5) gives (-15, -15, 40, 40), which is cut to (0, 0, 25, 25).
    const QRect around = QRect(centre->x - 20, centre->y - 20, 40, 40) &
                         QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(GrabScreen(around).save(QStringLiteral(VESK_SCREENSHOT_DIR "/stop_icon.png")));
    EXPECT_EQ(CMacro::IsStopRequested(), 0);
    // A real pointer press and release of button 1 through the X server, so the click reaches the
    // icon the way a person's click would.
    ASSERT_TRUE(platform::MovePointer(centre->x, centre->y));
    ASSERT_TRUE(platform::SendButton(1, true));
    ASSERT_TRUE(platform::SendButton(1, false));
    EXPECT_TRUE(QTest::qWaitFor([] { return CMacro::IsStopRequested() != 0; }, kTrayWaitMs));
    host->HideStopIcon();
    // Cleared again so the stop request does not reach later tests in the same process.
    CMacro::ClearStopRequest();
}

// Typed on the X server's keyboard into whatever has the focus.
void TypeOnKeyboard(const std::u32string& text) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    for (const char32_t c : text) EXPECT_TRUE(keyboard.TypeCharacter(c));
    // Flush sends the queued key events to the server; without it the typed text might not arrive.
    keyboard.Flush();
}

void PressReturn() {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    // Return is pressed and then released; Flush delivers both.
    EXPECT_TRUE(keyboard.SendVirtualKey(platform::vk::kReturn, true));
    EXPECT_TRUE(keyboard.SendVirtualKey(platform::vk::kReturn, false));
    keyboard.Flush();
}

TEST_F(ScreenshotTest, InputBoxesTakeWhatIsTypedOnTheKeyboard) {
    // Runs twice, once for a plain input box and once for a password box, with the same typed text
    // and the same expected answer.
    for (const bool password : {false, true}) {
        const char* kind = password ? "input_box_password" : "input_box";
        CModalDriver driver([kind](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            // Focus must be in place before typing, since the keys go to whichever window has the
            // focus.
            EXPECT_TRUE(dialogtest::WaitForKeyboardFocus(dialog, kFrameWaitMs));
            TypeOnKeyboard(U"Typed text");
            // Typing goes through the X server and arrives later, so the picture waits until the
            // line edit holds the whole text.
            EXPECT_TRUE(QTest::qWaitFor(
                [edit] { return edit->text() == QStringLiteral("Typed text"); }, kFrameWaitMs));
            PhotographModal(dialog, kind);
            PressReturn();
        });
        std::string answer;
        EXPECT_EQ(host->InputBox("Enter the name of the report:", "Report", password, answer),
                  kIdOk);
        EXPECT_EQ(answer, "Typed text");
    }
}

TEST_F(ScreenshotTest, ListChooser) {
    CModalDriver driver([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        // Row 1 is the second name in the list, which is why `chosen` must be 1.
        dialogtest::ClickRow(*list, 1);
        PhotographModal(dialog, "choose_from_list");
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    EXPECT_EQ(host->ChooseFromList("Choose the customer:", "Customers",
                                   {"Alder & Sons", "Birchwood Ltd", "Cedar Point", "Dogwood Farm"},
                                   chosen),
              kIdOk);
    EXPECT_EQ(chosen, 1);
}

TEST_F(ScreenshotTest, DateTimeChooser) {
    CModalDriver driver([](QDialog& dialog) {
        PhotographModal(dialog, "date_time");
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    // Passed in and out; only the OK answer is checked, not the returned moment.
    DialogDateTime moment{2026, 12, 13, 6, 30, 0};
    EXPECT_EQ(host->ChooseDateTime("When should the task run?", "Schedule",
                                   DateTimeParts::kDateAndTime, moment),
              kIdOk);
}

TEST_F(ScreenshotTest, PrinterChooser) {
    CModalDriver driver([](QDialog& dialog) {
        PhotographModal(dialog, "printers");
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    // 0 is the printer selected at the start; pressing OK without changing it leaves `chosen` at
    // 0.
    EXPECT_EQ(host->ChoosePrinter("Print the report on:", "Print",
                                  {"Office-Laser", "Basement-Color", "PDF"}, 0, chosen),
              kIdOk);
    EXPECT_EQ(chosen, 0);
}

TEST_F(ScreenshotTest, DriveChooser) {
    CModalDriver driver([](QDialog& dialog) {
        // Selects the first drive before the picture; the chosen index is not checked afterwards.
        dialogtest::ClickRow(*dialog.findChild<QTreeWidget*>(), 0);
        PhotographModal(dialog, "drives");
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    int chosen = -1;
    EXPECT_EQ(
        host->ChooseDrive("Save to drive:", "Drives",
                          {{"C:", "Fixed"}, {"D:", "CD-ROM"}, {"N:", "(no connection)"}}, chosen),
        kIdOk);
}

TEST_F(ScreenshotTest, VariablesList) {
    CModalDriver driver([](QDialog& dialog) {
        PhotographModal(dialog, "variables");
        dialogtest::Click(FindButton(dialog, B::Ok));
    });
    // Nothing is returned to check. The test passes when the list opens, is photographed and
    // closes through OK.
    host->ShowVariables(
        {{"%count%", "3"}, {"%customer%", "Birchwood Ltd"}, {"%path%", "/home/ann/reports"}});
}

TEST_F(ScreenshotTest, DirectoryAndFileChoosers) {
    testsupport::TempDir temp;
    // A file and a subfolder give both choosers something to show in their pictures.
    testsupport::WriteFile(temp.File("summary.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp.File("archive"))));
    {
        CModalDriver driver([](QDialog& dialog) {
            PhotographModal(dialog, "choose_directory");
            // Accepted without any change, so the chooser must hand back the folder it started in.
            dialog.accept();
        });
        std::string chosen;
        EXPECT_EQ(host->ChooseDirectory(temp.Path(), chosen), kIdOk);
        EXPECT_EQ(chosen, temp.Path());
    }
    {
        CModalDriver driver([](QDialog& dialog) {
            // fileNameEdit is the file-name field of Qt's widget-based file dialog. The chooser
            // must return the full path built from the folder and the typed name.
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("summary.txt"));
            PhotographModal(dialog, "choose_file");
            dialog.accept();
        });
        std::string chosen;
        EXPECT_EQ(host->ChooseFile(temp.Path(), "*.txt", chosen), kIdOk);
        EXPECT_EQ(chosen, temp.File("summary.txt"));
    }
}

TEST_F(ScreenshotTest, ProgressWindow) {
    // Shows the progress window directly; no modal loop runs, so no driver is needed, and the
    // window is found afterwards by its object name.
    host->ProgressShow(ProgressStyle{true, false, true});
    host->ProgressDescription("Copying 120 files to the archive...", "Backup");
    host->ProgressLimits(0, 120);
    host->ProgressIndex(45);
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("VeskProgress")) window = w;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kFrameWaitMs));
    Photograph(*window, "progress");
    // Shown again with a default style, the same window must take the keyboard focus before it is
    // hidden.
    host->ProgressShow(ProgressStyle{});
    EXPECT_TRUE(dialogtest::WaitForKeyboardFocus(*window, kFrameWaitMs));
    host->ProgressHide();
}

}  // namespace
