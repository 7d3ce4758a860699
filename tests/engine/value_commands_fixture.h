#pragma once
// Runs value commands (variables, strings, arithmetic, lists, logs) as macro
// lines through CMacro in isolated settings, with clean engine state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

// One line, the answer it gives, and what a variable holds afterwards
// (nullptr: the variable is not looked at).
struct LineCase {
    std::string line;
    int result;
    const char* variable;
    const char* expected;
};

class ValueCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("common-error.log")));
        COVEngine::SetErrorFile(File("error.log"));
        COVEngine::SetEventFile(File("event.log"));
        COVEngine::SetTraceFile(File("trace.log"));
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        COVEngine::ClearVariables();
        COVEngine::ClearInternalList();
        COVEngine::SetDecimalMask("%.2f");
        COVEngine::SetTraceMode(0);
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string Quoted(const std::string& name) const { return "\"" + File(name) + "\""; }

    int Run(const std::string& line) { return m_macro.Execute(line); }
    static std::string Var(std::string name) { return COVEngine::GetVariable(name); }
    static bool Defined(const std::string& upperName) {
        return COVEngine::FindVariable(upperName) != nullptr;
    }

    // Runs each case on fresh variables after the setup lines; a failure
    // names the line.
    void RunCases(const std::vector<std::string>& setup, const std::vector<LineCase>& cases) {
        for (const LineCase& c : cases) {
            COVEngine::ClearVariables();
            for (const std::string& line : setup) ASSERT_TRUE(Run(line)) << line;
            EXPECT_EQ(Run(c.line), c.result) << c.line;
            EXPECT_TRUE(m_macro.IsOk()) << c.line;
            if (c.variable != nullptr) {
                EXPECT_EQ(Var(c.variable), c.expected) << c.line;
            }
        }
    }

    testsupport::IsolatedSettings m_settings;
    CMacro m_macro{std::vector<std::string>{}};
};
