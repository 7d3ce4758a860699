// Without a display the clipboard records 106 and answers FALSE (a variable
// keeps its value), desktop facts fail with 116, a ping finds no window and
// the bell answers FALSE with a line in the error log.
#include <gtest/gtest.h>

#include <string>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

TEST(DesktopFactsWithoutDisplay, FailClearlyAndKeepVariables) {
    testsupport::IsolatedSettings settings;
    testsupport::ScopedEnv display("DISPLAY", "");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", settings.Dir().File("error.log")));
    const std::string engineLog = settings.Dir().File("engine-error.log");
    COVEngine::SetErrorFile(engineLog);
    CMacro macro{std::vector<std::string>{}};
    COVEngine::SaveVariable("%C", "kept");

    struct Case {
        const char* line;
        bool ok;  // the valid flag afterwards: recorded codes leave it set
        std::uint32_t code;
    };
    const Case cases[] = {
        {"GetClipboard(%C)", true, 106},
        {"SetClipboard(\"text\")", true, 106},
        {"GetPixelColor(1, 1, %C)", false, 116},
        {"GetIdleMinutes(%C)", false, 116},
        {"IsProgramResponding(\"Probe\")", true, 111},
        {"Beep()", true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macro.Execute(c.line), 0) << c.line;
        EXPECT_EQ(macro.IsOk(), c.ok) << c.line;
        EXPECT_EQ(macro.GetLastError(), c.code) << c.line;
    }
    std::string name = "%C";
    EXPECT_EQ(COVEngine::GetVariable(name), "kept");
    const std::string log = testsupport::ReadFile(engineLog);
    EXPECT_NE(log.find("GetClipboard: no X display"), std::string::npos) << log;
    EXPECT_NE(log.find("SetClipboard: "), std::string::npos) << log;
    EXPECT_NE(log.find("Beep: no X display"), std::string::npos) << log;
}
