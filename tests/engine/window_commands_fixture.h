#pragma once
// Window, keystroke and mouse commands run as macro lines through CMacro on
// the test X server with openbox, against probe windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/window_control.h"
#include "support/isolated_settings.h"

using testsupport::ProbeWindow;

// The mouse buttons the probe saw pressed, in order.
inline std::vector<std::string> ProbeButtons(const ProbeWindow& probe) {
    std::vector<std::string> out;
    for (const std::string& line : probe.Lines())
        if (line.rfind("button ", 0) == 0) out.push_back(line.substr(7, 1));
    return out;
}

class WindowCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        COVEngine::SetErrorFile(m_settings.Dir().File("engine-error.log"));
        COVEngine::ClearVariables();
        COVEngine::SetWildcardSearches(1);
        COVEngine::SetChildWindowSearches(0);
        COVEngine::SetRegularExpressionWildcards(0);
        CMacro::ClearStopRequest();
    }

    // Starts a probe and waits until the window manager lists it.
    static HWND Open(ProbeWindow& probe, const std::string& title) {
        EXPECT_TRUE(probe.WaitForLine("ready"));
        return testsupport::WaitForWindow(title).id;
    }

    int Run(const std::string& line) { return m_macro.Execute(line); }
    static std::string Var(std::string name) { return COVEngine::GetVariable(name); }
    static int IntVar(const std::string& name) { return std::atoi(Var(name).c_str()); }

    // Sends a marker key to the focused probe and waits until it has arrived:
    // everything sent before it has arrived too.
    static void Settle(const ProbeWindow& probe) {
        const auto markers = [&] {
            const std::vector<std::string> lines = probe.Lines();
            return std::count(lines.begin(), lines.end(), "key F12");
        };
        const auto before = markers();
        platform::Keyboard& keyboard = platform::SystemKeyboard();
        keyboard.SendVirtualKey(123, true);
        keyboard.SendVirtualKey(123, false);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return markers() > before; }))
            << "the probe never got the marker key";
    }

    testsupport::IsolatedSettings m_settings;
    CMacro m_macro{std::vector<std::string>{}};
};
