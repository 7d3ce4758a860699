#pragma once
// Runs file commands as macro lines against real files in isolated settings,
// with both error logs inside the test's directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("common-error.log")));
        COVEngine::SetErrorFile(File("error.log"));
        COVEngine::ClearVariables();
    }
    void TearDown() override {
        for (int id = 0; id < 3; ++id) Run("CloseFile(" + std::to_string(id) + ")");
        COVEngine::ClearVariables();
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string Quoted(const std::string& name) const { return "\"" + File(name) + "\""; }

    int Run(const std::string& line) { return m_macro.Execute(line); }
    std::string Var(std::string name) { return COVEngine::GetVariable(name); }
    // What both error logs hold so far.
    std::string ErrorLogs() const {
        return testsupport::ReadFile(File("error.log")) +
               testsupport::ReadFile(File("common-error.log"));
    }

    testsupport::IsolatedSettings m_settings;
    CMacro m_macro{std::vector<std::string>{}};
};
