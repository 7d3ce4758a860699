// Without a display every dialog command returns at once with its Cancel
// outcome and leaves a line in the error log: an unattended run never waits
// for a person who is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dialog_host.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

using testsupport::ReadFile;

namespace {

struct Case {
    const char* line;
    int result;
    int lastResponse;      // -1: not written
    const char* variable;  // stays undefined; nullptr: none
    const char* logged;    // in the error log
};

// Both display variables are emptied so that neither an X nor a Wayland connection can be found.
// Every dialog command must then take its headless path and answer at once.
TEST(DialogCommandsWithoutDisplay, AnswerCancelAtOnceAndLogTheDialog) {
    testsupport::IsolatedSettings settings;
    testsupport::ScopedEnv noDisplay("DISPLAY", "");
    testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    const std::string errorLog = settings.Dir().File("error.log");
    COVEngine::SetErrorFile(errorLog);
    COVEngine::AddList("only entry", 0);
    const Case cases[] = {
        {"MessageBox(\"Hello\")", 1, kIdCancel, nullptr, "message box"},
        {"MessageBoxOkCancel(\"Go on?\")", 1, kIdCancel, nullptr, "message box"},
        {"MessageBoxEx(\"Save?\", Question, YesNoCancel)", 1, kIdCancel, nullptr, "message box"},
        {"TimeoutMessageBox(\"Send now?\", 600, Question)", 1, kIdCancel, nullptr, "message box"},
        {"InputBox(\"Name\", %NAME)", kIdCancel, kIdCancel, "%NAME", "input box"},
        {"InputPassword(\"Password\")", kIdCancel, kIdCancel, "%OV_PASSWORD", "input box"},
        {"ChooseFromList(\"Pick\",%PICK,Value)", 0, kIdCancel, "%PICK", "list chooser"},
        {"ChooseDateTime(\"When\")", 0, kIdCancel, "%OV_INPUTDATE", "date and time chooser"},
        {"ChoosePrinter(\"Printer\", %PRINTER)", 0, kIdCancel, "%PRINTER", "printer chooser"},
        {"ChooseDriveLetter(\"Drive\", %DRIVE)", 0, kIdCancel, "%DRIVE", "drive chooser"},
        {"ChooseDirectory(%DIR)", 0, kIdCancel, "%DIR", "directory chooser"},
        {"ChooseFile(\"/tmp\",\"*.txt\",%FILE)", 0, kIdCancel, "%FILE", "file chooser"},
        {"Dump()", 1, -1, nullptr, "variables list"},
        {"ProgressShow(TextAndBar, TopmostPosition, ShowCancel)", 1, -1, nullptr, nullptr},
        {"ProgressDescription(\"Working\")", 1, -1, nullptr, nullptr},
        {"ProgressLimits(0, 10)", 1, -1, nullptr, nullptr},
        {"ProgressIndex(5)", 1, -1, nullptr, nullptr},
        {"ProgressCancelled()", 0, -1, nullptr, nullptr},
        {"ProgressHide()", 1, -1, nullptr, nullptr},
    };
    CMacro macro{std::vector<std::string>{}};
    for (const Case& c : cases) {
        // Each case starts from -1, so a response left by the previous line is never taken for
        // this line's own. A row expecting -1 proves that the command did not write a response at
        // all.
        macro.SetLastResponse(-1);
        // The three kinds of command report Cancel differently. Message boxes return 1 with Cancel
        // as the response. Input boxes return the Cancel button code itself. Choosers return 0. In
        // every case IsOk stays true.
        EXPECT_EQ(macro.Execute(c.line), c.result) << c.line;
        EXPECT_TRUE(macro.IsOk()) << c.line;
        EXPECT_EQ(macro.GetLastResponse(), c.lastResponse) << c.line;
        if (c.variable) {
            EXPECT_EQ(COVEngine::FindVariable(c.variable), nullptr) << c.line;
        }
        if (c.logged) {
            // The log is reread whole for each case and only grows. A match can therefore come
            // from any earlier case naming the same kind of dialog, as the four message boxes do.
            const std::string log = ReadFile(errorLog);
            EXPECT_NE(log.find(std::string("No display for the ") + c.logged), std::string::npos)
                << c.line << "\n"
                << log;
        }
    }
    // The run's own error report is logged too, never shown and waited for.
    CMacro failing{std::vector<std::string>{"GoTo(\":nowhere\")"}};
    // The jump target does not exist, so the run stops with error 103. Its report must end up in
    // the error log rather than in a box nobody can close.
    failing.RunMacro(1, 0);
    EXPECT_EQ(failing.GetStoppingError(), 103u);
    EXPECT_NE(ReadFile(errorLog).find("Label not found"), std::string::npos);
    COVEngine::ClearInternalList();
}

}  // namespace
