// The send-keys and beep actions on the test X server: what the probe
// window received is read back from it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "common/profile.h"
#include "harness/x11_test_display.h"
#include "platform/keyboard.h"
#include "platform/stop_request.h"
#include "platform/virtual_keys.h"
#include "scheduler/actions/play_sound.h"
#include "scheduler/actions/send_keys_action.h"
#include "support/isolated_settings.h"

namespace {

// Each test gets its own isolated settings, and errors go to a log file in that settings folder.
// The tests read that file afterwards.
class SendKeysAction : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs if the test display or the log
        // setting fails.
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
    }
    // An empty result means nothing was logged, whether because no log file was written or because
    // it was empty.
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    // What the probe received from `action`'s run, up to a marker key.
    std::string Typed(const testsupport::FocusedProbe& probe, CSendKeys& action) const {
        const std::string before = probe.Probe().Text();
        action.Run();
        EXPECT_TRUE(probe.Settle());
        return probe.Probe().Text().substr(before.size());
    }
    // Returns the action by value, with only its keys set and every other field at its default.
    static CSendKeys Keys(const std::string& keys) {
        CSendKeys action;
        action.SetKeysToSend(keys);
        return action;
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(SendKeysAction, KeysAndKeyFilesReachTheFocusedWindow) {
    testsupport::FocusedProbe probe("Probe Send Keys Action");
    const std::string file = m_settings.Dir().File("keys.txt");
    // The file holds two lines and "+x". Per the expected "linenextX", the line breaks are not
    // typed, "{n}" types n and "+x" types a capital X.
    testsupport::WriteFile(file, "li{n}e\r\nnext\n+x");
    struct Case {
        std::string keys;
        bool fromFile;
        int initialDelay;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"ab+c", false, 0, "abC"},
        {"{{}x{}}", false, 5, "{x}"},
        {file, true, 0, "linenextX"},
    };
    for (const Case& c : cases) {
        CSendKeys action;
        action.SetSendKeysFromFile(c.fromFile);
        (c.fromFile ? action.SetFileName(c.keys) : action.SetKeysToSend(c.keys));
        action.SetInitialDelay(c.initialDelay);
        EXPECT_EQ(Typed(probe, action), c.typed) << c.keys;
        // The same outcome is checked three ways: the last result as a number, the raw result
        // code, and the result as text.
        EXPECT_EQ(action.GetLastResult(), 0u) << c.keys;
        EXPECT_EQ(action.GetRawResult(), CSendKeys::kSuccess) << c.keys;
        EXPECT_EQ(action.GetLastResultAsString(), "Success") << c.keys;
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Caps Lock does not turn the keys into capitals, and is on again after.
TEST_F(SendKeysAction, CapsLockIsOffWhileTypingAndRestored) {
    testsupport::FocusedProbe probe("Probe Send Keys Caps");
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    ASSERT_TRUE(keyboard.Available());
    // A press and release of Caps Lock turns the lock on. The test then waits until the keyboard
    // reports the lock as on before typing.
    keyboard.SendVirtualKey(platform::kVkCapital, true);
    keyboard.SendVirtualKey(platform::kVkCapital, false);
    keyboard.Flush();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return keyboard.IsLockOn(platform::kVkCapital); }));
    CSendKeys action = Keys("ab+c");
    const std::string typed = Typed(probe, action);
    // The lock state is read before the second toggle below, which turns Caps Lock off again
    // before any check runs. This keeps it from carrying into later tests.
    const bool stillOn = keyboard.IsLockOn(platform::kVkCapital);
    keyboard.SendVirtualKey(platform::kVkCapital, true);
    keyboard.SendVirtualKey(platform::kVkCapital, false);
    keyboard.Flush();
    EXPECT_EQ(typed, "abC");
    EXPECT_TRUE(stillOn);
}

// An abort while the action waits between keys ends it there, at once
// rather than after the pause, with Caps Lock as it was.
TEST_F(SendKeysAction, AnAbortBetweenKeysEndsTheTyping) {
    // A pause of ten minutes between keys means the run can only end within kGenerousLimit if the
    // abort cuts the pause short.
    constexpr int kVeryLongKeyDelayMs = 10 * 60 * 1000;
    constexpr auto kGenerousLimit = std::chrono::seconds(60);
    ASSERT_TRUE(WriteProfileInt("System", "KeyDelay", kVeryLongKeyDelayMs));
    testsupport::FocusedProbe probe("Probe Send Keys Abort");
    CSendKeys action = Keys("abc");
    // Run executes on another thread while this thread watches the probe and sets the abort. The
    // future waits for that thread before the test ends.
    auto run = std::async(std::launch::async, [&] { action.Run(); });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return probe.Probe().Text() == "a"; }));
    action.SetAbort(1);
    // Readiness within 60 seconds shows the run did not wait out the ten-minute pause after "a".
    ASSERT_EQ(run.wait_for(kGenerousLimit), std::future_status::ready);
    EXPECT_TRUE(probe.Settle());
    EXPECT_EQ(probe.Probe().Text(), "a");
    EXPECT_EQ(action.GetLastResultAsString(), "Error");
    EXPECT_NE(ErrorLog().find("stopped while typing"), std::string::npos) << ErrorLog();
}

// An aborted task, a stop request and an unreadable file type nothing and
// fail; the file's failure is logged with its name.
TEST_F(SendKeysAction, NothingIsTypedWhenTheActionCannotGoOn) {
    testsupport::FocusedProbe probe("Probe Send Keys Refused");
    CSendKeys aborted = Keys("abort");
    aborted.SetAbort(1);
    EXPECT_EQ(Typed(probe, aborted), "");
    EXPECT_EQ(aborted.GetLastResultAsString(), "Error");

    CSendKeys stopped = Keys("stop");
    // The stop request is cleared right after Run so that it does not stop actions in later tests.
    platform::RequestStop();
    stopped.Run();
    platform::ClearStopRequest();
    EXPECT_TRUE(probe.Settle());
    EXPECT_EQ(stopped.GetLastResultAsString(), "Error");

    CSendKeys missing;
    missing.SetSendKeysFromFile(1);
    missing.SetFileName(m_settings.Dir().File("missing.txt"));
    EXPECT_EQ(Typed(probe, missing), "");
    // A file that cannot be opened gives result 1, and the log names the file.
    EXPECT_EQ(missing.GetLastResult(), 1u);
    EXPECT_NE(ErrorLog().find("File could not be opened " + m_settings.Dir().File("missing.txt")),
              std::string::npos)
        << ErrorLog();
    // After all three refused runs, the probe has received nothing at all.
    EXPECT_EQ(probe.Probe().Text(), "");
}

}  // namespace

namespace {

// Without a file the sound action rings the display's bell.
TEST(PlaySoundBeep, RingsTheBellOfTheDisplay) {
    testsupport::IsolatedSettings settings;
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", settings.Dir().File("error.log")));
    ASSERT_TRUE(testsupport::UseTestDisplay());
    CPlaySound beep;
    beep.Run();
    EXPECT_EQ(beep.GetLastResult(), CPlaySound::kSuccess);
    EXPECT_EQ(beep.GetLastResultAsString(), "Success");
    // A successful beep must not even create the error log file.
    EXPECT_FALSE(testsupport::FileExists(settings.Dir().File("error.log")));
}

}  // namespace
