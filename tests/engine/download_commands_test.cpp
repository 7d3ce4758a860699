// DownloadFile run as macro lines against real HTTP servers on loopback
// (harness/http_server), without a display: no window, the same results.
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/dialog_host.h"
#include "engine/macro_errors.h"
#include "platform/stop_request.h"
#include "support/http_server.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::HttpServer;
using testsupport::ReadFile;
using testsupport::TestPattern;
using testsupport::WriteFile;

// Every test runs one DownloadFile macro line through the ValueCommands fixture and judges it by
// three things: the answer, the content of out.bin and the text gathered in error.log. One faulty
// server is started for the whole suite, and the URL path picks what it does. The first test
// starts its own file server over a temporary directory. Before any line runs, each test installs
// the headless dialog host and sets the download timeout to one second. kConditionLimit bounds how
// long the stop test waits for the server to see its request.
constexpr auto kConditionLimit = std::chrono::seconds(60);

class DownloadCommands : public ValueCommands {
  protected:
    // Started once for the whole suite. release() leaves a raw pointer, which TearDownTestSuite
    // deletes and sets back to null.
    static void SetUpTestSuite() {
        s_faulty = HttpServer::Faulty().release();
        ASSERT_TRUE(s_faulty->Started());
    }
    static void TearDownTestSuite() {
        delete s_faulty;
        s_faulty = nullptr;
    }
    void SetUp() override {
        ValueCommands::SetUp();
        SetDialogHost(&m_headless);
        // A stalled server is given up after a second.
        ASSERT_TRUE(WriteProfileInt("Download", "Timeout", 1));
    }
    // The host is set after the base SetUp and cleared before the base TearDown, so the engine
    // points at m_headless only while the fixture that owns it exists.
    void TearDown() override {
        SetDialogHost(nullptr);
        ValueCommands::TearDown();
    }
    // Answers an empty string when no error.log was written, so the result can always be searched
    // or streamed into a failure message.
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    // The rest argument brings its own leading comma, so an empty rest drops the third parameter.
    // With the default, the line reads DownloadFile("<url>",<quoted out.bin>, Overwrite), with the
    // URL placed between quotes as given.
    int Download(const std::string& url, const std::string& rest = ", Overwrite") {
        return Run("DownloadFile(\"" + url + "\"," + Quoted("out.bin") + rest + ")");
    }

    static HttpServer* s_faulty;
    CHeadlessDialogHost m_headless;
};

HttpServer* DownloadCommands::s_faulty = nullptr;

TEST_F(DownloadCommands, DownloadsAFileFromHttpServer) {
    testsupport::TempDir served;
    // 1024 * 1024 + 3 = 1,048,579 bytes, three bytes past a whole mebibyte.
    constexpr std::size_t kSize = 1024 * 1024 + 3;
    WriteFile(served.File("big.bin"), TestPattern(kSize));
    const auto server = HttpServer::Files(served.Path());
    ASSERT_TRUE(server->Started());
    ASSERT_TRUE(Download(server->Url("big.bin"))) << ErrorLog();
    // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two strings of over
    // a megabyte each.
    EXPECT_TRUE(ReadFile(File("out.bin")) == TestPattern(kSize));
}

// replaced means out.bin now holds the downloaded body. keptAside means the old content was moved
// to "out (1).bin".
struct ExistsCase {
    const char* rest;  // the third parameter with its comma
    int result;
    bool replaced;
    bool keptAside;
};

TEST_F(DownloadCommands, ThirdParameterDecidesAboutAnExistingFile) {
    const ExistsCase cases[] = {
        {", Overwrite", 1, true, false}, {", overwrite", 1, true, false},
        {", Fail", 0, false, false},     {", FAIL", 0, false, false},
        {", Rename", 1, true, true},     {", RENAME", 1, true, true},
    };
    for (const ExistsCase& c : cases) {
        SCOPED_TRACE(c.rest);
        // Each case starts with only out.bin, holding "old", so the checks below see just what
        // this case did.
        std::filesystem::remove(File("out (1).bin"));
        WriteFile(File("out.bin"), "old");
        EXPECT_EQ(Download(s_faulty->Url("ok/300"), c.rest), c.result) << ErrorLog();
        // A false answer for Fail is a result, not a macro error.
        EXPECT_TRUE(m_macro.IsOk());
        EXPECT_EQ(ReadFile(File("out.bin")), c.replaced ? TestPattern(300) : "old");
        EXPECT_EQ(testsupport::FileExists(File("out (1).bin")), c.keptAside);
        if (c.keptAside) EXPECT_EQ(ReadFile(File("out (1).bin")), "old");
    }
    // error.log is not cleared between cases, so one search after the loop covers all of them.
    EXPECT_NE(ErrorLog().find("exists already"), std::string::npos) << ErrorLog();
}

TEST_F(DownloadCommands, WithoutAnExistingFileEveryChoiceDownloads) {
    for (const char* rest : {", Fail", ", Rename", ", Overwrite"}) {
        std::filesystem::remove(File("out.bin"));
        EXPECT_EQ(Download(s_faulty->Url("ok/10"), rest), 1) << rest << ErrorLog();
        EXPECT_EQ(ReadFile(File("out.bin")), TestPattern(10)) << rest;
    }
}

// Paths that send part of a body must still leave out.bin as "old", so the target may only change
// when a download succeeds.
TEST_F(DownloadCommands, FailuresAnswerFalseAndKeepTheOldFile) {
    // stall/100 ends through the one-second timeout set in SetUp.
    const char* cases[] = {"stall/100",  "drop/100000", "short/100",
                           "status/404", "status/500",  "loop"};
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        WriteFile(File("out.bin"), "old");
        EXPECT_EQ(Download(s_faulty->Url(path), ", Overwrite"), 0);
        EXPECT_TRUE(m_macro.IsOk());
        EXPECT_EQ(ReadFile(File("out.bin")), "old");
    }
    for (const char* reason : {"Operation too slow", "partial file", "404", "500", "redirects"})
        EXPECT_NE(ErrorLog().find(reason), std::string::npos) << reason << "\n" << ErrorLog();
}

TEST_F(DownloadCommands, BadUrlsAnswerFalseAndCreateNothing) {
    const std::string cases[] = {
        "",
        "gopher://127.0.0.1/x",
        "file:///etc/hostname",
        "127.0.0.1/x",
        s_faulty->Url("ok/10") + "\r\nX-Injected: 1",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        // Through a variable: a line break cannot be written in a line.
        COVEngine::SaveVariable("%URL", url);
        // For every case the answer is 0 and no file is created, including the URL with a header
        // line appended.
        EXPECT_EQ(Run("DownloadFile(%URL," + Quoted("out.bin") + ", Overwrite)"), 0);
        EXPECT_TRUE(m_macro.IsOk());
        EXPECT_FALSE(testsupport::FileExists(File("out.bin")));
    }
    EXPECT_NE(ErrorLog().find("scheme"), std::string::npos) << ErrorLog();
}

// A missing third parameter and an unknown word both answer 0, but they are macro errors with
// different codes. The case ", \" \"" passes a quoted single space.
TEST_F(DownloadCommands, WrongParametersAreMacroErrors) {
    EXPECT_EQ(Download(s_faulty->Url("ok/10"), ""), 0);
    EXPECT_EQ(m_macro.GetLastError(), static_cast<std::uint32_t>(kMacroErrorNotEnoughParameters));
    for (const char* rest : {", Skip", ", \" \""}) {
        EXPECT_EQ(Download(s_faulty->Url("ok/10"), rest), 0);
        EXPECT_EQ(m_macro.GetLastError(), static_cast<std::uint32_t>(kMacroErrorIllegalParameter))
            << rest;
    }
    EXPECT_FALSE(testsupport::FileExists(File("out.bin")));
}

TEST_F(DownloadCommands, StopRequestEndsADownloadThatWouldWaitLong) {
    // The long timeout leaves the stop request as the only way the download can end within
    // kConditionLimit.
    ASSERT_TRUE(WriteProfileInt("Download", "Timeout", 600));
    WriteFile(File("out.bin"), "old");
    int result = -1;
    // result is written on the macro thread and read only after join, which orders the write
    // before the read.
    std::thread macro([&] { result = Download(s_faulty->Url("stall/1000")); });
    // The server log is polled every 10 ms until it shows the request, so the stop arrives while
    // the transfer is waiting rather than before it starts. After 60 s the stop is sent anyway.
    const auto deadline = std::chrono::steady_clock::now() + kConditionLimit;
    while (s_faulty->Log().find("GET /stall/1000") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::RequestStop();
    macro.join();
    // Cleared after join so that no later test inherits a pending stop.
    platform::ClearStopRequest();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(File("out.bin")), "old");
    EXPECT_NE(ErrorLog().find("cancelled"), std::string::npos) << ErrorLog();
}

}  // namespace
