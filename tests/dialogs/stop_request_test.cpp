// A stop request (SIGINT, SIGTERM, the stop icon) closes the open dialog,
// answered Cancel, even one that Esc cannot close; and a dialog asked for
// after the request never opens.
#include "platform/stop_request.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "offscreen_host.h"

namespace {

using dialogtest::CModalDriver;

// One dialog kind for the stop tests: `what` labels the trace, and `show` opens the dialog on the
// given host and returns its result.
struct DialogCase {
    const char* what;
    std::function<int(IDialogHost&)> show;
};

// Builds a box with the given buttons and no icon.
MessageBoxRequest Box(unsigned buttons) {
    MessageBoxRequest request;
    request.text = "Go on?";
    request.caption = "Stopping";
    request.buttons = buttons;
    return request;
}

const std::vector<DialogCase>& Dialogs() {
    static const std::vector<DialogCase> cases = {
        {"a box Esc cannot close", [](IDialogHost& h) { return h.MessageBox(Box(kMbYesNo)); }},
        {"an OK box", [](IDialogHost& h) { return h.MessageBox(Box(kMbOk)); }},
        {"an input box",
         [](IDialogHost& h) {
             // A cancelled dialog must leave the out value as it was. A changed value turns the
             // result into -1, which fails the kIdCancel check.
             std::string answer = "kept";
             const int result = h.InputBox("Name?", "Stopping", false, answer);
             return answer == "kept" ? result : -1;
         }},
        {"a list chooser",
         [](IDialogHost& h) {
             int chosen = 7;
             const int result = h.ChooseFromList("Pick", "Stopping", {"a", "b"}, chosen);
             return chosen == 7 ? result : -1;
         }},
        {"the directory chooser",
         [](IDialogHost& h) {
             std::string chosen;
             return h.ChooseDirectory("/", chosen);
         }},
    };
    return cases;
}

class StopRequest : public ::testing::Test {
  protected:
    // Clears the stop request even when a case fails midway, so a pending stop cannot keep the
    // next test's dialogs from opening.
    void TearDown() override { platform::ClearStopRequest(); }
};

TEST_F(StopRequest, ClosesTheOpenDialogAsCancel) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.what);
        // Requested from inside the dialog's loop, as a signal handler does.
        CModalDriver driver([](QDialog&) { platform::RequestStop(); });
        EXPECT_EQ(c.show(host), kIdCancel);
        // Acted shows that the dialog really opened, so the Cancel came from closing an open
        // dialog and not from one that was never shown.
        EXPECT_TRUE(driver.Acted());
        // Cleared before the next case, or that case's dialog would never open.
        platform::ClearStopRequest();
    }
}

TEST_F(StopRequest, KeepsADialogFromOpening) {
    IDialogHost& host = dialogtest::OffscreenHost();
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.what);
        // Requested again in every pass, since nothing here clears it between cases; the driver
        // would answer OK if a dialog opened anyway.
        platform::RequestStop();
        CModalDriver driver([](QDialog& dialog) { dialog.done(kIdOk); });
        EXPECT_EQ(c.show(host), kIdCancel);
        EXPECT_FALSE(driver.Acted());
    }
}

}  // namespace
