// DownloadFile in the real `ov`, run unattended without a display against
// loopback HTTP servers: the file arrives, SIGTERM ends a download that a
// stalled server would keep waiting, and without libcurl the command fails
// with error 116.
#include <gtest/gtest.h>

#include "common/profile.h"
#include "ov_process.h"
#include "support/http_server.h"

namespace {

using testsupport::HttpServer;
using testsupport::OvProcess;

constexpr auto kConditionLimit = std::chrono::seconds(60);

std::string DownloadLine(const std::string& url, const std::string& file) {
    return "DownloadFile(\"" + url + "\",\"" + file + "\",Overwrite)\r\n";
}

class OvDownload : public testing::Test {
  protected:
    testsupport::ScopedEnv m_noDisplay{"DISPLAY", ""};
    OvProcess m_ov;
};

TEST_F(OvDownload, UnattendedRunDownloadsTheFile) {
    const auto server = HttpServer::Faulty();
    ASSERT_TRUE(server->Started());
    const std::string macro =
        DownloadLine(server->Url("ok/70000"), m_ov.File("out.bin")) + "SetExitCode(9)\r\n";
    EXPECT_EQ(m_ov.Run(macro), 9) << m_ov.StandardError();
    EXPECT_EQ(testsupport::ReadFile(m_ov.File("out.bin")), testsupport::TestPattern(70000));
}

TEST_F(OvDownload, StopSignalEndsAStalledDownloadAndKeepsTheOldFile) {
    // Far beyond the test's limit: only the signal can end the download.
    ASSERT_TRUE(WriteProfileInt("Download", "Timeout", 3600));
    const auto server = HttpServer::Faulty();
    ASSERT_TRUE(server->Started());
    testsupport::WriteFile(m_ov.File("out.bin"), "old");
    const pid_t ov = m_ov.Start(m_ov.Macro(
        DownloadLine(server->Url("stall/1000"), m_ov.File("out.bin")) + "SetExitCode(5)\r\n"));
    const auto deadline = std::chrono::steady_clock::now() + kConditionLimit;
    while (server->Log().find("GET /stall/1000") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(ov, SIGTERM);
    EXPECT_EQ(OvProcess::WaitWithin(ov), 128 + SIGTERM) << m_ov.StandardError();
    EXPECT_EQ(testsupport::ReadFile(m_ov.File("out.bin")), "old");
}

TEST_F(OvDownload, WithoutCurlTheCommandFailsWithUnsupported) {
    const testsupport::ScopedEnv libraries("LD_LIBRARY_PATH", NO_CURL_DIRECTORY);
    const std::string macro =
        DownloadLine("http://127.0.0.1:9/x", m_ov.File("out.bin")) + "SetExitCode(0)\r\n";
    EXPECT_EQ(m_ov.Run(macro), 116) << m_ov.StandardError();
    EXPECT_NE(m_ov.StandardError().find("libcurl"), std::string::npos) << m_ov.StandardError();
    EXPECT_FALSE(testsupport::FileExists(m_ov.File("out.bin")));
}

}  // namespace
