// The download action against our faulty HTTP server on loopback: its
// results and their texts, the lines it logs, and its stored fields.
#include "scheduler/actions/internet_download_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/profile.h"
#include "support/http_server.h"
#include "support/isolated_settings.h"

namespace {

struct InternetDownloadFileTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server->Started());
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", ErrorLogFile()));
    }
    std::string ErrorLogFile() const { return files.File("error.log"); }
    std::string ErrorLog() const {
        return testsupport::FileExists(ErrorLogFile()) ? testsupport::ReadFile(ErrorLogFile()) : "";
    }

    testsupport::IsolatedSettings settings;
    testsupport::TempDir files;
    std::unique_ptr<testsupport::HttpServer> server = testsupport::HttpServer::Faulty();
};

struct ResultCase {
    const char* path;
    bool abortFirst;
    std::uint32_t result;
    const char* text;
    const char* logged;  // nullptr: nothing
};

}  // namespace

TEST_F(InternetDownloadFileTest, ResultsTheirTextsAndTheLog) {
    const ResultCase cases[] = {
        {"ok/100", false, CInternetDownloadFile::kSuccess, "Success", nullptr},
        {"status/404", false, CInternetDownloadFile::kOpenFailure, "Error", "Error openning URL "},
        {"ok/100", true, CInternetDownloadFile::kAborted, "Aborted", "Download of "},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove(ErrorLogFile());
        CInternetDownloadFile action;
        action.SetURL(server->Url(c.path));
        action.SetFileName(files.File("out.bin"));
        EXPECT_EQ(action.GetLastResult(), CBaseAction::kNotRun);
        EXPECT_EQ(action.GetLastResultAsString(), "None");
        action.SetAbort(c.abortFirst ? 1 : 0);
        action.Run();
        EXPECT_EQ(action.GetLastResult(), c.result) << action.GetProblem();
        EXPECT_EQ(action.GetLastResultAsString(), c.text);
        EXPECT_FALSE(action.IsRunning());
        if (c.logged) {
            EXPECT_NE(ErrorLog().find(c.logged + server->Url(c.path)), std::string::npos)
                << ErrorLog();
        } else {
            EXPECT_EQ(ErrorLog(), "");
        }
    }
    EXPECT_EQ(testsupport::ReadFile(files.File("out.bin")), testsupport::TestPattern(100));
}

TEST_F(InternetDownloadFileTest, RefusedUrlCannotForgeALineOfTheLog) {
    CInternetDownloadFile action;
    action.SetURL(server->Url("ok/10") + "\r\n01/01/26 00:00:00 forged");
    action.SetFileName(files.File("out.bin"));
    action.Run();
    EXPECT_EQ(action.GetLastResult(), CInternetDownloadFile::kOpenFailure);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(server->Url("ok/10") + "??01/01/26 00:00:00 forged"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("\n01/01/26"), std::string::npos) << log;
}

TEST_F(InternetDownloadFileTest, PasswordInTheUrlNeverReachesTheLog) {
    CInternetDownloadFile action;
    const std::string port = std::to_string(server->Port());
    action.SetURL("http://ann:secret@127.0.0.1:" + port + "/status/404");
    action.SetFileName(files.File("out.bin"));
    action.Run();
    EXPECT_EQ(action.GetLastResult(), CInternetDownloadFile::kOpenFailure);
    EXPECT_NE(ErrorLog().find("http://ann:***@127.0.0.1:" + port), std::string::npos) << ErrorLog();
    EXPECT_EQ(ErrorLog().find("secret"), std::string::npos) << ErrorLog();
}

TEST_F(InternetDownloadFileTest, StallEndsAfterTheTimeoutOfTheSettings) {
    ASSERT_TRUE(WriteProfileInt("Download", "Timeout", 1));
    CInternetDownloadFile action;
    action.SetURL(server->Url("stall/100"));
    action.SetFileName(files.File("out.bin"));
    action.Run();
    EXPECT_EQ(action.GetLastResult(), CInternetDownloadFile::kOpenFailure);
    EXPECT_NE(action.GetProblem().find("too slow"), std::string::npos) << action.GetProblem();
    EXPECT_FALSE(testsupport::FileExists(files.File("out.bin")));
}

TEST_F(InternetDownloadFileTest, KeepsItsFieldsThroughTheArchive) {
    CInternetDownloadFile action;
    action.SetURL("https://example.org/a.zip");
    action.SetFileName("/tmp/a.zip");
    EXPECT_EQ(action.GetDescription(),
              "Download from https://example.org/a.zip to file /tmp/a.zip");
    EXPECT_EQ(action.GetTypeAsString(), "Internet File");
    CArchive ar;
    ar.WriteObject(&action);
    CArchive reader(ar.Bytes());
    auto read = reader.ReadObjectAs<CInternetDownloadFile>(CBaseAction::classCBaseAction, false);
    ASSERT_NE(read, nullptr) << reader.Error();
    EXPECT_EQ(read->GetURL(), action.GetURL());
    EXPECT_EQ(read->GetFileName(), action.GetFileName());
    EXPECT_EQ(read->GetLastResult(), CBaseAction::kNotRun);
    EXPECT_TRUE(reader.AtEnd());
}
