// Keystroke commands: what the probe window received.
#include <ctime>

#include "window_commands_fixture.h"

namespace {

// Returns the current local year as decimal text, the value SendNow("%Y") is expected to type;
// tm_year counts years since 1900, hence the addition, and localtime_r fills a caller-owned struct
// instead of a shared one.
std::string Year() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900);
}

TEST_F(WindowCommands, KeystrokesReachTheWindow) {
    ProbeWindow probe("Probe Typing");
    Open(probe, "Probe Typing");
    // The variable exists only for this scope; SendEnvironment expands %VESK_PROBE_WORD% to it.
    testsupport::ScopedEnv word("VESK_PROBE_WORD", "env");
    const std::string file = m_settings.Dir().File("keys.txt");
    // "{n}" inside a word and both CR LF and LF line ends; the expected "linenext" shows that the
    // braces yield a plain n and the line ends add no text to the probe.
    testsupport::WriteFile(file, "li{n}e\r\nnext\n");
    // Both SendInput cases type this stored text.
    COVEngine::SetLastInputText("input");

    struct Case {
        std::string line;
        std::string typed;
    };
    // "ab+c" typing "abC" shows "+" acting as Shift on the key after it.
    const Case cases[] = {
        {"SendKeysToWindow(\"Probe Typing\",\"ab+c\")", "abC"},
        {"SendKeys(\"xy\")", "xy"},
        {"SendKeysFromFile(\"" + file + "\")", "linenext"},
        {"SendInput()", "input"},
        {"SendInputToWindow(\"Probe Typing\")", "input"},
        // The result is keystroke text: a percent sign would be Alt.
        {"SendEnvironment(\"%VESK_PROBE_WORD%-x\")", "env-x"},
        {"SendNow(\"%Y\")", Year()},
    };
    for (const Case& c : cases) {
        // Only the text added by this case is compared, so the cases before it do not matter.
        const std::string before = probe.Text();
        EXPECT_TRUE(Run(c.line)) << c.line;
        Settle(probe);
        EXPECT_EQ(probe.Text().substr(before.size()), c.typed) << c.line;
    }
    // Both failing commands, an unknown window and a missing file, must add nothing to the probe.
    const std::string before = probe.Text();
    EXPECT_FALSE(Run("SendKeysToWindow(\"No Such Probe\",\"zz\")"));
    EXPECT_FALSE(Run("SendKeysFromFile(\"" + m_settings.Dir().File("missing.txt") + "\")"));
    Settle(probe);
    EXPECT_EQ(probe.Text(), before);

    platform::Keyboard& keyboard = platform::SystemKeyboard();
    // The lock words "on" and "Off" match in any case.
    EXPECT_TRUE(Run("SetCapsLock(on)"));
    EXPECT_TRUE(keyboard.IsLockOn(platform::kVkCapital));
    EXPECT_TRUE(Run("SetCapsLock(Off)"));
    EXPECT_FALSE(keyboard.IsLockOn(platform::kVkCapital));
    EXPECT_TRUE(Run("SetSendKeysDelay(5)"));
    EXPECT_FALSE(Run("SetSendKeysDelay(-1)"));
    // A negative delay is refused; the delay is left at 0.
    EXPECT_TRUE(Run("SetSendKeysDelay(0)"));
}

// A window that never takes the focus (as a clock has none to take) is not
// typed into, and the keys do not land in the window that has the focus.
TEST_F(WindowCommands, KeysAreTypedOnlyIntoAWindowThatTakesTheFocus) {
    ProbeWindow holder("Probe Holding Focus");
    ProbeWindow refuser("Probe Refusing Focus", {.noFocus = true});
    Open(holder, "Probe Holding Focus");
    Open(refuser, "Probe Refusing Focus");
    // The holder has the focus first, so keys that strayed to the focused window would show in its
    // text.
    ASSERT_TRUE(Run("ActivateWindow(\"Probe Holding Focus\")"));

    EXPECT_FALSE(Run("SendKeysToWindow(\"Probe Refusing Focus\",\"zz\")"));
    EXPECT_FALSE(Run("ActivateWindow(\"Probe Refusing Focus\")"));
    ASSERT_TRUE(Run("ActivateWindow(\"Probe Holding Focus\")"));
    Settle(holder);
    EXPECT_EQ(holder.Text(), "");
    EXPECT_EQ(refuser.Text(), "");
    // The refusal is explained in the common error log.
    EXPECT_NE(testsupport::ReadFile(m_settings.Dir().File("error.log"))
                  .find("does not take the keyboard focus"),
              std::string::npos);
}

}  // namespace
