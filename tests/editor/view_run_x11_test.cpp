// The macro view on the test X server: a run that keeps the window usable
// and ends when Run is chosen again, printing to a PDF file, and a coloured
// macro as it looks (saved as a screenshot for a person to look at).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/editor_settings.h"
#include "common/profile.h"
#include "engine/macro.h"
#include "modal_driver.h"
#include "support/temp_dir.h"
#include "view/macro_list_box.h"
#include "view/view_commands.h"
#include "view_test_window.h"

namespace {

using Lines = std::vector<std::string>;
using viewtest::ViewWindow;

// Each test gets a fresh ViewWindow on the test display and its own temporary directory. TearDown
// destroys the window before the directory member goes away.
class ViewRunOnDisplay : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(viewtest::StartDisplay()) << "the test X server cannot be opened";
        window = std::make_unique<ViewWindow>();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<ViewWindow> window;
    testsupport::TempDir dir;
};

constexpr int kPollMs = 20;

// Calls `step` on the GUI thread every few milliseconds until it answers
// true; a macro's waits keep the events flowing meanwhile.
class Repeat {
  public:
    // The timer lambda captures this, so a Repeat must not move while it runs. m_timer is declared
    // after m_step, so it is destroyed first and no tick can call a destroyed step.
    explicit Repeat(std::function<bool()> step) : m_step(std::move(step)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_step()) m_timer.stop();
        });
        m_timer.start(kPollMs);
    }

  private:
    std::function<bool()> m_step;
    QTimer m_timer;
};

TEST_F(ViewRunOnDisplay, RunKeepsTheWindowUsableAndRunAgainStopsIt) {
    const std::string after = dir.File("after-delay");
    // The delay is 600000 ms, far longer than the test waits. The file written after it can only
    // appear if the run is not stopped, so its absence at the end shows the second Run ended the
    // macro.
    window->Load({"Delay(600000)", "WriteToFile(\"" + after + "\",\"ran on\")"});
    window->Select(0);
    std::vector<bool> runningSignals;
    QObject::connect(&window->View(), &COrvdlView::runningChanged,
                     [&](bool running) { runningSignals.push_back(running); });
    bool editedDuringRun = false;
    bool testLineDisabled = false;
    Repeat driver([&] {
        if (!window->View().IsMacroRunning()) return false;
        // The window answers keys while the macro waits.
        window->Select(1);
        window->Press(Qt::CTRL | Qt::Key_B);
        editedDuringRun = window->Document().m_lines.size() == 3;
        testLineDisabled = !window->Command(kIdTestLine).isEnabled() &&
                           !window->Command(kIdDumpVariables).isEnabled();
        window->Press(Qt::CTRL | Qt::Key_R);
        return true;
    });
    // This Ctrl+R starts the run. The driver's step then runs on timer ticks, because the macro's
    // delay keeps events flowing.
    window->Press(Qt::CTRL | Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningSignals.size() >= 2; }, viewtest::kWaitMs));
    EXPECT_FALSE(window->View().IsMacroRunning());
    EXPECT_TRUE(editedDuringRun);
    EXPECT_TRUE(testLineDisabled);
    // One run, started once and ended by the second Run.
    EXPECT_EQ(runningSignals, (std::vector<bool>{true, false}));
    EXPECT_FALSE(std::filesystem::exists(after));
    EXPECT_TRUE(window->Command(kIdRun).isEnabled());
}

TEST_F(ViewRunOnDisplay, AStopRequestLeftOverDoesNotEndTheNextRun) {
    const std::string out = dir.File("out.txt");
    window->Load({"WriteToFile(\"" + out + "\",\"done\")"});
    window->Select(0);
    // A stop request is already set before the run starts. The run must still write its file, and
    // the request must be cleared by the end.
    CMacro::RequestStopAll();
    bool ended = false;
    QObject::connect(&window->View(), &COrvdlView::runningChanged,
                     [&](bool running) { ended = !running; });
    window->Press(Qt::CTRL | Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, viewtest::kWaitMs));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_FALSE(CMacro::IsStopRequested());
}

TEST_F(ViewRunOnDisplay, LoadAndRunReportsAFileThatCannotBeRead) {
    window->Load({"Beep()"});
    QString shown;
    // The driver waits for the message box to become active, keeps its text, and presses Return
    // through the X server.
    dialogtest::CModalDriver driver([&](QDialog& box) {
        EXPECT_TRUE(viewtest::WaitActive(box));
        if (auto* message = qobject_cast<QMessageBox*>(&box)) shown = message->text();
        // A real key press from the X server, as a person's.
        EXPECT_EQ(std::system("xdotool key Return"), 0);
    });
    const QString missing = QString::fromStdString(dir.File("missing.ov"));
    // For a missing file, LoadAndRun returns false and shows "Error loading " with the path. The
    // loaded lines stay unchanged.
    EXPECT_FALSE(window->View().LoadAndRun(missing));
    EXPECT_TRUE(window->Answered(driver));
    EXPECT_EQ(shown, QStringLiteral("Error loading ") + missing);
    EXPECT_EQ(window->Document().m_lines, (Lines{"Beep()"}));
}

// Pages are counted as "/Type /Page" entries, skipping "/Type /Pages", the page-tree node that
// shares the prefix. A file without the "%PDF-" header gives -1, which fails every case because
// each minPages is at least 1.
int PdfPageCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    if (pdf.rfind("%PDF-", 0) != 0) return -1;
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

TEST_F(ViewRunOnDisplay, PrintWritesAPdfWithAPagePerScreenfulOfLines) {
    // The page counts are ranges because lines per page depend on the font and page size. The
    // 200000-byte line has no break point, so it must wrap across at least two pages.
    struct Case {
        const char* name;
        std::size_t lines;
        std::size_t lineBytes;
        int minPages, maxPages;
    } const cases[] = {
        {"three lines", 3, 10, 1, 1},
        {"many lines", 400, 10, 3, 40},
        {"a line with no break point", 1, 200000, 2, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Load(Lines(c.lines, std::string(c.lineBytes, 'x')));
        const std::string pdf = dir.File(std::string(c.name) + ".pdf");
        dialogtest::CModalDriver driver([&](QDialog& dialog) {
            // The print command opens a file dialog. The driver picks the PDF path and accepts,
            // and any other kind of dialog fails the ASSERT.
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            files->selectFile(QString::fromStdString(pdf));
            static_cast<QDialog*>(files)->accept();
        });
        window->Press(Qt::CTRL | Qt::Key_P);
        EXPECT_TRUE(window->Answered(driver));
        const int pages = PdfPageCount(pdf);
        EXPECT_GE(pages, c.minPages);
        EXPECT_LE(pages, c.maxPages);
    }
}

TEST_F(ViewRunOnDisplay, PrintToAPlaceThatCannotBeWrittenSaysSo) {
    window->Load({"Beep()"});
    QString error;
    // For a path that cannot be written, PrintToPdf returns false and names the path in its error.
    EXPECT_FALSE(window->View().PrintToPdf(QStringLiteral("/nonexistent/dir/x.pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/dir/x.pdf"))) << error.toStdString();
}

QColor RowBackground(ViewWindow& window, const QImage& image, int row) {
    // Samples a pixel four pixels in from the right edge at the row's vertical centre. For these
    // short lines that pixel shows the row's background rather than its text.
    const QPoint centre = window.RowCentre(row);
    return image.pixelColor(image.width() - 4, centre.y());
}

TEST_F(ViewRunOnDisplay, ColouredMacroWithShadedBlocks) {
    window->Load({"// Copy the reports", ":Start", "While(1)", "   Beep()", "   Delay(10)",
                  "EndWhile", "If(\"%A%\"", "NoSuchCommand(1)", "Goto(Start)"});
    auto& list = static_cast<CMacroListBox&>(window->List());
    // Selecting the While at index 2 gives a block from 2 to 5, the EndWhile. Rows 3 and 5 are
    // shaded, and row 6, the If after the block, is not.
    window->Select(2);
    ASSERT_EQ(list.BlockStart(), 2);
    ASSERT_EQ(list.BlockEnd(), 5);
    const EditorColors& colors = GetEditorColors();
    QImage image = list.viewport()->grab().toImage();
    EXPECT_EQ(RowBackground(*window, image, 3), ToQColor(colors.blocks));
    EXPECT_EQ(RowBackground(*window, image, 5), ToQColor(colors.blocks));
    EXPECT_NE(RowBackground(*window, image, 6), ToQColor(colors.blocks));
    // The screenshots are only saved for a person to look at and are not compared.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VESK_SCREENSHOT_DIR)));
    EXPECT_TRUE(
        window->Window().grab().save(QStringLiteral(VESK_SCREENSHOT_DIR "/macro_view.png")));

    // The shading spans the list when it grows.
    window->Window().resize(window->Window().width() + 200, window->Window().height());
    // The resize takes effect later, so the grab is repeated until row 3 shows the block colour at
    // the new right edge. This is where the sample point moves to after the resize.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            image = list.viewport()->grab().toImage();
            return RowBackground(*window, image, 3) == ToQColor(colors.blocks);
        },
        viewtest::kWaitMs));

    // A While without its end shades it and every line below in the syntax colour.
    window->Load({"Beep()", "While(1)", "Beep()", "Beep()"});
    window->Select(1);
    EXPECT_EQ(list.BlockEnd(), -1);
    image = list.viewport()->grab().toImage();
    // The row above the While keeps the list's base colour.
    EXPECT_EQ(RowBackground(*window, image, 0), list.palette().color(QPalette::Base));
    EXPECT_EQ(RowBackground(*window, image, 2), ToQColor(colors.syntax));
    EXPECT_EQ(RowBackground(*window, image, 3), ToQColor(colors.syntax));
    EXPECT_TRUE(window->Window().grab().save(
        QStringLiteral(VESK_SCREENSHOT_DIR "/macro_view_open_while.png")));

    // A click on a line that opens nothing clears the shading.
    window->Select(0);
    EXPECT_EQ(list.BlockStart(), -1);
}

}  // namespace

namespace {

TEST_F(ViewRunOnDisplay, RunOfAModifiedMacroCanBeCancelledAtTheSavePrompt) {
    const std::string out = dir.File("out.txt");
    window->Load({"WriteToFile(\"" + out + "\",\"ran\")"});
    window->Select(0);
    window->Press(Qt::CTRL | Qt::Key_B);  // now modified
    QString asked;
    dialogtest::CModalDriver driver([&](QDialog& box) {
        EXPECT_TRUE(viewtest::WaitActive(box));
        if (auto* message = qobject_cast<QMessageBox*>(&box)) asked = message->text();
        // Cancelling at the save prompt must call off the run entirely: no run starts and no
        // output file appears.
        dialogtest::Click(dialogtest::FindButton(box, QDialogButtonBox::Cancel));
    });
    window->Press(Qt::CTRL | Qt::Key_R);
    EXPECT_TRUE(window->Answered(driver));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Save changes"))) << asked.toStdString();
    EXPECT_FALSE(window->View().IsMacroRunning());
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ViewRunOnDisplay, TestLineRunsOnlyTheSelectedLine) {
    const std::string first = dir.File("first.txt");
    const std::string second = dir.File("second.txt");
    window->Load({"WriteToFile(\"" + first + "\",\"1\")", "WriteToFile(\"" + second + "\",\"2\")"});
    window->Select(1);
    ASSERT_TRUE(window->Command(kIdTestLine).isEnabled());
    bool ended = false;
    QObject::connect(&window->View(), &COrvdlView::runningChanged,
                     [&](bool running) { ended = !running; });
    window->Press(Qt::CTRL | Qt::Key_T);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, viewtest::kWaitMs));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(ViewRunOnDisplay, ExternalEditorGetsTheMacroPathOrAClearMessage) {
    const std::string macro = dir.File("my macro.ov");
    testsupport::WriteFile(macro, "Beep()\r\n");
    QString error;
    // Opening the file gives the document a path on disk, which the external editor command hands
    // to the program.
    ASSERT_TRUE(window->Document().OnOpenDocument(QString::fromStdString(macro), &error));

    // No editor set: the message names the setting.
    QString message;
    {
        dialogtest::CModalDriver driver([&](QDialog& box) {
            EXPECT_TRUE(viewtest::WaitActive(box));
            if (auto* shown = qobject_cast<QMessageBox*>(&box)) message = shown->text();
            dialogtest::Click(dialogtest::FindButton(box, QDialogButtonBox::Ok));
        });
        // No editor is set yet, so Ctrl+Shift+E shows a message naming System/Editor, and the
        // driver dismisses it with OK.
        window->Press(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
        EXPECT_TRUE(window->Answered(driver));
    }
    EXPECT_TRUE(message.contains(QStringLiteral("System/Editor"))) << message.toStdString();

    // An editor set: started with the path as its one argument.
    const std::string editor = dir.File("editor.sh");
    const std::string args = dir.File("args");
    testsupport::WriteFile(editor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + args +
                                       ".tmp'\nmv '" + args + ".tmp' '" + args + "'\n");
    ASSERT_EQ(::chmod(editor.c_str(), 0700), 0);
    ASSERT_TRUE(WriteProfileString("System", "Editor", editor));
    // With an editor set no dialog appears, and the script's output shows up later from its own
    // process.
    window->Press(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(args); }, viewtest::kWaitMs));
    EXPECT_EQ(testsupport::ReadFile(args), "1|" + macro + "|");
}

TEST_F(ViewRunOnDisplay, FontChoiceIsShownAndKept) {
    window->Load({"Beep()"});
    QFont chosen = window->List().font();
    // A point size of 0 or less means the font is sized in pixels, so in that case 18 is used
    // instead of adding 6.
    chosen.setPointSize(chosen.pointSize() > 0 ? chosen.pointSize() + 6 : 18);
    dialogtest::CModalDriver driver([&](QDialog& box) {
        auto* fonts = qobject_cast<QFontDialog*>(&box);
        ASSERT_NE(fonts, nullptr);
        // The driver selects the enlarged font and accepts, as a person picking it would.
        fonts->setCurrentFont(chosen);
        static_cast<QDialog*>(fonts)->accept();
    });
    window->Command(kIdFont).trigger();
    EXPECT_TRUE(window->Answered(driver));
    EXPECT_EQ(window->List().font().pointSize(), chosen.pointSize());
    // LoadViewFont reads the stored font back, and the pixel sizes are compared through QFontInfo.
    // This checks that the choice was kept and not only applied to the list.
    const QFont stored = LoadViewFont();
    EXPECT_EQ(QFontInfo(stored).pixelSize(), QFontInfo(window->List().font()).pixelSize());
}

}  // namespace
