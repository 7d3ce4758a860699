// A macro drives the DDE test service end to end in the real `ov` program:
// a slot opened, a command executed, a property poked and read back, and a
// conversation left open when the macro ends.
#include <gtest/gtest.h>

#include "dde_test_bus.h"
#include "ov_process.h"

namespace {

using testsupport::DdeTestBus;
using testsupport::OvProcess;

TEST(DdeInOv, AMacroDrivesTheServiceEndToEnd) {
    DdeTestBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "the private session bus did not start";
    OvProcess ov;
    const std::string macro =
        "DdeOpen(1,org.vesk.DdeTest,\"/org/vesk/DdeTest org.vesk.DdeTest\")\n"
        "DdeCommand(org.vesk.DdeTest, /org/vesk/DdeTest, Echo(\"from ov\"))\n"
        "DdePoke(1,Title,\"set by ov\")\n"
        "DdeRead(1, Title, %T)\n"
        "DdeRead(1, Describe(\"read back\", 1, 2.5, true, 3), %D)\n"
        "DdeOpen(2,org.freedesktop.DBus,/org/freedesktop/DBus)\n"
        "DdeClose(1)\n"
        "IfEquals(%T,set by ov,IfEquals(%D,read back|1|2.5|true|3,SetExitCode(7)))\n";
    EXPECT_EQ(ov.Run(macro), 7) << ov.StandardError() << ov.ErrorLog();
    EXPECT_EQ(bus.Get("Title"), "set by ov");
    EXPECT_EQ(ov.StandardError().find("Sanitizer"), std::string::npos) << ov.StandardError();
}

TEST(DdeInOv, AFailedOpenIsLoggedAndTheMacroGoesOn) {
    DdeTestBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "the private session bus did not start";
    OvProcess ov;
    const std::string macro = "DdeOpen(0,org.vesk.NobodyHere,/org/vesk/DdeTest)\nSetExitCode(5)\n";
    EXPECT_EQ(ov.Run(macro), 5) << ov.StandardError() << ov.ErrorLog();
    EXPECT_NE(ov.ErrorLog().find("DdeOpen: 0x400a DDEML - No conversation established"),
              std::string::npos)
        << ov.ErrorLog() << ov.StandardError();
}

}  // namespace
