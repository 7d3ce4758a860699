// `ov file /r` as a scheduler or a shell script meets it: exit codes, files
// saved with a byte-order mark, and errors reported on standard error and
// in the error log with what went wrong, never in a box nobody answers.
#include <gtest/gtest.h>

#include <string>

#include "ov_process.h"

namespace {

using testsupport::OvProcess;

class OvUnattended : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a display the box would be answered at once; the report
        // must not depend on that.
        ::unsetenv("DISPLAY");
    }
    OvProcess m_ov;
};

TEST_F(OvUnattended, ACodeWithoutLowBitsStillFails) {
    struct Case {
        const char* macro;
        int exitCode;
    } cases[] = {
        {"SetExitCode(256)\r\n", 255},
        {"SetExitCode(512)\r\n", 255},
        {"SetExitCode(256)\r\nBogus()\r\n", 255},
        {"SetExitCode(257)\r\n", 1},
        {"SetExitCode(0)\r\n", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(m_ov.Run(c.macro), c.exitCode) << c.macro;
}

TEST_F(OvUnattended, AMissingMacroIsReportedOnStandardError) {
    EXPECT_EQ(OvProcess::WaitWithin(m_ov.Start(m_ov.File("missing.ov"))), 100);
    EXPECT_NE(m_ov.StandardError().find("Macro file not found: " + m_ov.File("missing.ov")),
              std::string::npos)
        << m_ov.StandardError();
}

TEST_F(OvUnattended, AByteOrderMarkIsNoPartOfTheFirstLine) {
    EXPECT_EQ(m_ov.Run("\xEF\xBB\xBFSetExitCode(7)\r\n"), 7);
    EXPECT_EQ(m_ov.ErrorLog(), "");
    // Elsewhere the same bytes are still an unknown command.
    EXPECT_EQ(m_ov.Run("DoNothing\r\n\xEF\xBB\xBFSetExitCode(7)\r\n"), 102);
}

TEST_F(OvUnattended, ErrorsSayWhatWasExpected) {
    struct Case {
        std::string macro;
        int exitCode;
        std::string logged;  // after the date stamp; standard error has the reason too
        std::string reason;
    } cases[] = {
        {"DoNothing\r\nMoveWindow(\"Calculator\",500)\r\n", 112,
         "Error 112 at line: 2\r\nNot enough parameters\r\n",
         "MoveWindow takes 3 parameters, got 2"},
        {"Delay(1,2)\r\n", 113, "Error 113 at line: 1\r\nToo many parameters\r\n",
         "Delay takes 1 parameter, got 2"},
        {"Beep(1)\r\n", 113, "Too many parameters\r\n", "Beep takes no parameters, got 1"},
        {"Frobnicate(1)\r\n", 102, "Invalid command\r\n", "\"Frobnicate\" is no command"},
        {"If(Equals(1,1),Bogus())\r\n", 102, "Invalid command\r\n",
         "parameter 2 of If is no valid command: \"Bogus\" is no command"},
        {"WriteToFile(\"x.txt\",\"" + std::string(2u << 20, 'a') + "\")\r\n", 102,
         "Invalid command\r\n", "the line is 2097175 bytes long; a line holds at most 1 MiB"},
        {"Repeat(Beep(),4294967297)\r\n", 122, "Illegal parameter value\r\n",
         "Repeat: parameter 2 is 4294967297, outside -2147483648 to 2147483647"},
        {"SetDriveLabel(\"C:\",\"Label\")\r\n", 116, "Unsupported in this Windows version\r\n",
         "SetDriveLabel: file system labels cannot be changed"},
    };
    for (const Case& c : cases) {
        const std::string line = c.macro.substr(0, 60);
        EXPECT_EQ(m_ov.Run(c.macro), c.exitCode) << line;
        const std::string log = m_ov.ErrorLog();
        EXPECT_NE(log.find(c.logged + c.reason), std::string::npos) << line << "\n" << log;
        // The report stands alone: no message box was shown nor logged.
        EXPECT_EQ(log.find("answered Cancel"), std::string::npos) << line << "\n" << log;
        const std::string errors = m_ov.StandardError();
        EXPECT_NE(errors.find("m.ov: error " + std::to_string(c.exitCode)), std::string::npos)
            << line << "\n"
            << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << line << "\n" << errors;
        std::filesystem::remove(m_ov.File("error.log"));
    }
}

// A blank after the comma makes the quotes part of the text; the line runs
// as written, and the log says why the file holds quotes.
TEST_F(OvUnattended, ABlankBeforeAQuoteGetsAHint) {
    EXPECT_EQ(m_ov.Run("WriteLineToFile(\"" + m_ov.File("o.txt") + "\", \"x\")\r\n"), 0);
    EXPECT_EQ(testsupport::ReadFile(m_ov.File("o.txt")), " \"x\"\r\n");
    const std::string log = m_ov.ErrorLog();
    EXPECT_NE(log.find("line 1: parameter 2 of WriteLineToFile starts with a blank before a quote"),
              std::string::npos)
        << log;
    // Without the blank, or with the quote inside quoted text, no hint.
    EXPECT_EQ(m_ov.Run("WriteLineToFile(\"" + m_ov.File("p.txt") + "\",\"x\")\r\n"), 0);
    EXPECT_EQ(m_ov.Run("WriteLineToFile(\"" + m_ov.File("q.txt") + "\",\" \"x\"\")\r\n"), 0);
    EXPECT_EQ(testsupport::ReadFile(m_ov.File("q.txt")), " \"x\"\r\n");
    EXPECT_EQ(m_ov.ErrorLog(), log) << "a hint for a line without the blank";
}

}  // namespace
