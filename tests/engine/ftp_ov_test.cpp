// The FTP commands in the real `ov` program: a session left open at the end
// of the macro ends cleanly with the program, and SIGTERM ends the wait for
// a server that never answers.
#include <gtest/gtest.h>

#include <csignal>

#include "ov_process.h"
#include "support/ftp_server.h"

namespace {

using testsupport::FtpServer;
using testsupport::OvProcess;

std::string LoginLines(const FtpServer& server) {
    return "FtpUsePort(" + std::to_string(server.Port()) + ")\nFtpLogin(127.0.0.1," +
           server.User() + "," + server.Password() + ",Passive)\n";
}

TEST(FtpInOv, ASessionLeftOpenEndsWithTheProgram) {
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    testsupport::WriteFile(server.Home() + "/a.txt", "a");
    OvProcess ov;
    const std::string macro =
        LoginLines(server) + "FtpGetFirstFile(*,%F)\nIfEquals(%F,a.txt,SetExitCode(7))\n";
    EXPECT_EQ(ov.Run(macro), 7) << ov.StandardError() << ov.ErrorLog();
    EXPECT_EQ(ov.StandardError().find("Sanitizer"), std::string::npos) << ov.StandardError();
}

TEST(FtpInOv, SigtermEndsTheWaitForASilentServer) {
    FtpServer server("pyftpdlib", "silent");
    ASSERT_TRUE(server.Started()) << server.Log();
    OvProcess ov;
    const pid_t pid = ov.Start(ov.Macro(LoginLines(server) + "SetExitCode(0)\n"));
    // Bounded only so that a broken server cannot hang the test run.
    for (int i = 0; i < 3000 && !server.SawConnection(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(server.SawConnection());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_NE(OvProcess::WaitWithin(pid), -1) << "ov did not end on SIGTERM";
    EXPECT_NE(ov.ErrorLog().find("FtpLogin: "), std::string::npos) << ov.ErrorLog();
}

}  // namespace
