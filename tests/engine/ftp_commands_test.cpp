// The FTP commands run as macro lines against real servers on loopback
// (harness/ftp_server): pyftpdlib with MLSD listings, vsftpd with LIST.
#include <sys/stat.h>

#include <ctime>

#include "common/ftp.h"
#include "engine/macro_errors.h"
#include "support/ftp_server.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::FileExists;
using testsupport::FtpServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

// TearDown logs out and puts the transfer mode and port back to Binary and 21, so the next test
// does not start with this one's settings.
class FtpCommands : public ValueCommands {
  protected:
    void TearDown() override {
        Run("FtpLogout()");
        Run("FtpUseTransferMode(Binary)");
        Run("FtpUsePort(21)");
        ValueCommands::TearDown();
    }
    // Returns an empty string while no error has been logged yet.
    std::string ErrorLog() const {
        return FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    // The ASSERT here leaves only this helper: the calling test goes on to its next line after a
    // failed command.
    void RunAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) ASSERT_TRUE(Run(line)) << line << "\n" << ErrorLog();
    }
};

// The server to start and the mode word passed as FtpLogin's fourth argument.
struct ServerCase {
    const char* server;
    const char* mode;
};

class FtpMacroSession : public FtpCommands, public ::testing::WithParamInterface<ServerCase> {};

// Uses local time, matching the "%Y" format given for WriteTime on the server file's modification
// time.
std::string YearOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return std::to_string(local.tm_year + 1900);
}

TEST_P(FtpMacroSession, RunsEveryCommand) {
    FtpServer server(GetParam().server);
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(File("report.txt"), "twelve bytes");
    RunAll({"FtpUsePort(" + std::to_string(server.Port()) + ")",
            "FtpLogin(127.0.0.1," + server.User() + ",\"" + server.Password() + "\"," +
                GetParam().mode + ")",
            "FtpCreateDirectory(\"New Files\")", "FtpChangeDirectory(\"New Files\")",
            "FtpGetDirectory(%DIR)", "FtpUploadFile(" + Quoted("report.txt") + ",report.txt)",
            "FtpCreateDirectory(sub)", "FtpGetFirstFile(\"*.txt\",%FILE)", "FtpGetFileSize(%BYTES)",
            "FtpGetFileProperty(WriteTime,%YEAR,\"%Y\")", "FtpGetFileProperty(CreateTime,%CREATED)",
            "FtpGetFileProperty(ReadOnlyFlag,%RO)", "FtpGetFileProperty(NormalFlag,%NORMAL)",
            "FtpGetFileProperty(DirectoryFlag,%DF)", "FtpGetFileProperty(HiddenFlag,%HIDDEN)"});
    // With a login directory of "/", the expected path is "/New Files" rather than "//New Files".
    const std::string start = server.LoginDirectory();
    EXPECT_EQ(Var("%DIR"), (start == "/" ? "" : start) + "/New Files");
    EXPECT_EQ(Var("%FILE"), "report.txt");
    EXPECT_EQ(Var("%BYTES"), "12");
    struct stat info {};
    ASSERT_EQ(stat((server.Home() + "/New Files/report.txt").c_str(), &info), 0);
    EXPECT_EQ(Var("%YEAR"), YearOf(info.st_mtime));
    // CreateTime is checked only for the length of its default format.
    EXPECT_EQ(Var("%CREATED").size(), std::string("01/31/24 12:00:00").size()) << Var("%CREATED");
    EXPECT_EQ(Var("%RO"), "0");
    EXPECT_EQ(Var("%NORMAL"), "1");
    EXPECT_EQ(Var("%DF"), "0");
    EXPECT_EQ(Var("%HIDDEN"), "0");
    // report.txt is not a directory, and no other name matches "*.txt", so the search ends.
    // Neither false result marks the macro not ok.
    EXPECT_EQ(Run("FtpIsDirectory()"), 0);
    EXPECT_EQ(Run("FtpGetNextFile(%FILE)"), 0);
    EXPECT_TRUE(m_macro.IsOk());

    // "s*" matches only the directory sub, whose DirectoryFlag is 1 and NormalFlag 0.
    RunAll({"FtpGetFirstFile(s*,%FILE)", "FtpIsDirectory()",
            "FtpGetFileProperty(DirectoryFlag,%DF)", "FtpGetFileProperty(NormalFlag,%NORMAL)",
            "FtpDownloadFile(report.txt," + Quoted("copy.txt") + ")",
            "FtpRenameFile(report.txt,old.txt)", "FtpDeleteFile(old.txt)",
            "FtpRemoveDirectory(sub)", "FtpChangeDirectory(..)",
            "FtpRemoveDirectory(\"New Files\")", "FtpLogout()"});
    EXPECT_EQ(Var("%FILE"), "sub");
    EXPECT_EQ(Var("%DF"), "1");
    EXPECT_EQ(Var("%NORMAL"), "0");
    EXPECT_EQ(ReadFile(File("copy.txt")), "twelve bytes");
    EXPECT_FALSE(FileExists(server.Home() + "/New Files"));
    // After logout there is no session, so FtpGetDirectory fails.
    EXPECT_EQ(Run("FtpGetDirectory(%DIR)"), 0);
}

// Each server runs once, pyftpdlib passive and vsftpd active; the test name joins server and mode.
INSTANTIATE_TEST_SUITE_P(Servers, FtpMacroSession,
                         ::testing::Values(ServerCase{"pyftpdlib", "Passive"},
                                           ServerCase{"vsftpd", "Active"}),
                         [](const auto& info) {
                             return std::string(info.param.server) + info.param.mode;
                         });

// With no session, every FTP command returns 0 while the macro stays ok. No variable is created,
// and the error log says which command lacked a session.
TEST_F(FtpCommands, WithoutALoginEveryCommandIsFalseAndSaysWhy) {
    for (const char* line :
         {"FtpGetFirstFile(\"*.jpg\",%F)", "FtpLogout()", "FtpCreateDirectory(d)",
          "FtpRemoveDirectory(d)", "FtpChangeDirectory(d)", "FtpGetDirectory(%D)",
          "FtpRenameFile(a,b)", "FtpDeleteFile(a)", "FtpDownloadFile(a,b)", "FtpUploadFile(a,b)",
          "FtpGetNextFile(%F)", "FtpIsDirectory()", "FtpGetFileSize(%S)",
          "FtpGetFileProperty(WriteTime,%T)"}) {
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
    EXPECT_FALSE(Defined("%F"));
    EXPECT_NE(ErrorLog().find("FtpGetFirstFile: no FTP session is open (FtpLogin)"),
              std::string::npos)
        << ErrorLog();
    // Mode and port are settings, so they succeed without a session.
    EXPECT_EQ(Run("FtpUseTransferMode(Ascii)"), 1);
    EXPECT_EQ(Run("FtpUsePort(2121)"), 1);
}

TEST_F(FtpCommands, WrongPasswordIsFalse) {
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    RunAll({"FtpUsePort(" + std::to_string(server.Port()) + ")"});
    // A rejected login is a false result, not a macro error, and leaves no session behind.
    EXPECT_EQ(Run("FtpLogin(127.0.0.1,ftpuser,wrong,Passive)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("FtpLogin: logging in to"), std::string::npos) << ErrorLog();
    EXPECT_EQ(Run("FtpGetDirectory(%D)"), 0);
}

// Ports are never wrapped: 4294967317 is not port 21.
TEST_F(FtpCommands, PortOutsideTheRangeFailsTheLogin) {
    // FtpUsePort accepts any text; the range check of 1 to 65535 happens at login, which logs one
    // refusal per port.
    for (const char* port : {"4294967317", "-1", "0", "65536"}) {
        ASSERT_TRUE(Run(std::string("FtpUsePort(") + port + ")"));
        EXPECT_EQ(Run("FtpLogin(127.0.0.1,user,secret,Passive)"), 0) << port;
        EXPECT_TRUE(m_macro.IsOk());
    }
    const std::string log = ErrorLog();
    std::size_t refused = 0;
    // Counts every occurrence by resuming the search one character past each match.
    for (std::size_t at = log.find("outside 1 to 65535"); at != std::string::npos;
         at = log.find("outside 1 to 65535", at + 1))
        ++refused;
    EXPECT_EQ(refused, 4u) << log;
}

// Binary mode keeps the CRLF bytes; after switching to ascii, written in lower case, the same
// download arrives with LF.
TEST_F(FtpCommands, AsciiModeConvertsLineEnds) {
    FtpServer server("vsftpd");
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(server.Home() + "/dos.txt", "one\r\ntwo\r\n");
    RunAll({"FtpUsePort(" + std::to_string(server.Port()) + ")",
            "FtpLogin(127.0.0.1,anonymous,guest,Passive)",
            "FtpDownloadFile(dos.txt," + Quoted("binary.txt") + ")", "FtpUseTransferMode(ascii)",
            "FtpDownloadFile(dos.txt," + Quoted("text.txt") + ")"});
    EXPECT_EQ(ReadFile(File("binary.txt")), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadFile(File("text.txt")), "one\ntwo\n");
}

TEST_F(FtpCommands, UnknownPropertyIsAnIllegalParameter) {
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(server.Home() + "/f", "f");
    RunAll({"FtpUsePort(" + std::to_string(server.Port()) + ")",
            "FtpLogin(127.0.0.1,ftpuser,secret,Passive)", "FtpGetFirstFile(*,%F)"});
    // An unknown property name sets last error kMacroErrorIllegalParameter.
    EXPECT_EQ(Run("FtpGetFileProperty(Colour,%C)"), 0);
    EXPECT_EQ(m_macro.GetLastError(), static_cast<std::uint32_t>(kMacroErrorIllegalParameter));
}

}  // namespace
