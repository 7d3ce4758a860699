#pragma once
// Program and system commands run as macro lines through CMacro, starting
// real programs, in isolated settings and without a display unless a test
// names one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "platform/stop_request.h"
#include "support/isolated_settings.h"

class ProgramCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("common-error.log")));
        COVEngine::SetErrorFile(File("error.log"));
        COVEngine::ClearVariables();
        CMacro::ClearStopRequest();
        platform::ClearStopRequest();
    }
    void TearDown() override {
        // Nothing a test started is left to the next one.
        Run("WaitForProgram(0)");
        platform::ClearStopRequest();
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    int Run(const std::string& line) { return m_macro.Execute(line); }
    // Runs the line with %CMD holding `command`, so that its quotes reach the
    // command as they are.
    int RunWith(const std::string& line, const std::string& command) {
        COVEngine::SaveVariable("%CMD", command);
        return Run(line);
    }
    static std::string Var(std::string name) { return COVEngine::GetVariable(name); }
    std::string ErrorLog() const {
        return testsupport::FileExists(File("common-error.log"))
                   ? testsupport::ReadFile(File("common-error.log"))
                   : std::string();
    }
    // A copy of a system program under a name no other process on the machine
    // has, so that killing it by name touches nothing else.
    std::string UniqueProgram(const std::string& from, const std::string& stem) const {
        const std::string path = File(stem + "-" + std::to_string(::getpid()));
        std::filesystem::copy_file(from, path);
        ::chmod(path.c_str(), 0700);
        return path;
    }

    testsupport::IsolatedSettings m_settings;
    testsupport::ScopedEnv m_noDisplay{"DISPLAY", ""};
    CMacro m_macro{std::vector<std::string>{}};
};
