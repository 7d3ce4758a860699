// The FTP session against real servers on loopback: pyftpdlib (MLSD) and
// vsftpd (LIST only), in passive and active mode; the error paths against
// a server that lies about sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "common/ftp.h"
#include "ftp_replies.h"
#include "platform/stop_request.h"
#include "support/ftp_server.h"

namespace {

using testsupport::FileExists;
using testsupport::FtpServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Bytes a text conversion would change: CR LF, a lone CR, a NUL, high bytes.
const std::string kBinary = std::string("line one\r\nline two\r\n\rx\0y\xff\xfe\n", 26);

// The port is set before Ftp_Login, which takes only a host. The login returns 1 on success, and a
// later test shows that it fails while a stop request is pending.
int Login(const FtpServer& server, bool passive) {
    Ftp_UsePort(server.Port());
    return Ftp_Login("127.0.0.1", server.User(), server.Password(), passive ? 1 : 0);
}

// The Ftp_ calls work on one session held outside any object. TearDown therefore logs out and
// restores binary transfers and the default port, so no test starts with state left by an earlier
// one.
class FtpSessionTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Ftp_Logout();
        Ftp_UseAsciiTransfer(0);
        Ftp_UsePort(kDefaultFtpPort);
    }
    // Local files for uploads and downloads; the directory is removed with the fixture.
    TempDir m_local;
};

struct SessionCase {
    const char* server;
    bool passive;
};

// The checks are split into helpers that run inside ASSERT_NO_FATAL_FAILURE, so a fatal failure in
// one helper also stops the test.
class WholeSession : public FtpSessionTest, public ::testing::WithParamInterface<SessionCase> {
  protected:
    // In the work directory: data.bin (kBinary), second.txt (read-only), sub/.
    void SearchTheWorkDirectory(const std::string& remoteWork);
    void DownloadRenameAndRemove(const std::string& remoteWork);
};

// Walks the matches from GetFirst and GetNext until a call returns 0. A set is used because the
// tests expect no particular order.
std::set<std::string> AllNames(const std::string& mask) {
    std::set<std::string> names;
    std::string name;
    for (int more = Ftp_GetFirstFileInDirectory(mask, name); more;
         more = Ftp_GetNextFileInDirectory(name))
        names.insert(name);
    return names;
}

// Runs for each server and data-connection mode. The created directory has a blank in its name,
// and Home() gives the server's own path to it, so each result can be checked on disk.
TEST_P(WholeSession, EveryCommandOnARealServer) {
    FtpServer server(GetParam().server);
    ASSERT_TRUE(server.Started()) << server.Log();
    ASSERT_EQ(Login(server, GetParam().passive), 1) << Ftp_LastError();
    std::string directory;
    ASSERT_EQ(Ftp_GetDirectory(directory), 1);
    EXPECT_EQ(directory, server.LoginDirectory());

    ASSERT_EQ(Ftp_CreateDirectory("work dir"), 1) << Ftp_LastError();
    ASSERT_EQ(Ftp_ChangeDirectory("work dir"), 1) << Ftp_LastError();
    ASSERT_EQ(Ftp_GetDirectory(directory), 1);
    const std::string start = server.LoginDirectory();
    // A login directory of "/" must not turn into "//work dir".
    EXPECT_EQ(directory, (start == "/" ? "" : start) + "/work dir");
    const std::string remoteWork = server.Home() + "/work dir";
    EXPECT_TRUE(std::filesystem::is_directory(remoteWork));

    WriteFile(m_local.File("data.bin"), kBinary);
    WriteFile(m_local.File("second.txt"), "second\n");
    ASSERT_EQ(Ftp_UploadFile(m_local.File("data.bin"), "data.bin"), 1) << Ftp_LastError();
    ASSERT_EQ(Ftp_UploadFile(m_local.File("second.txt"), "second.txt"), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(remoteWork + "/data.bin"), kBinary);
    ASSERT_EQ(Ftp_CreateDirectory("sub"), 1) << Ftp_LastError();
    // The permission is changed on the server's disk so that the listing reports second.txt as
    // read-only.
    ASSERT_EQ(chmod((remoteWork + "/second.txt").c_str(), 0444), 0);

    ASSERT_NO_FATAL_FAILURE(SearchTheWorkDirectory(remoteWork));
    ASSERT_NO_FATAL_FAILURE(DownloadRenameAndRemove(remoteWork));

    EXPECT_EQ(Ftp_Logout(), 1);
    // After logout the session is gone, so even reading the current directory fails.
    EXPECT_EQ(Ftp_GetDirectory(directory), 0);
}

void WholeSession::SearchTheWorkDirectory(const std::string& remoteWork) {
    std::string name;
    // data.bin is the only "*.bin" match, so the Next call below must return 0, and the size, type
    // and properties all describe this entry.
    ASSERT_EQ(Ftp_GetFirstFileInDirectory("*.bin", name), 1) << Ftp_LastError();
    EXPECT_EQ(name, "data.bin");
    EXPECT_EQ(Ftp_IsDirectory(), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(Ftp_GetFileSize(size), 1);
    EXPECT_EQ(size, kBinary.size());
    FtpListEntry entry;
    ASSERT_EQ(Ftp_GetFileProperties(entry), 1);
    EXPECT_FALSE(entry.readOnly);
    ASSERT_TRUE(entry.modified.has_value());
    struct stat info {};
    ASSERT_EQ(stat((remoteWork + "/data.bin").c_str(), &info), 0);
    // Listings give minutes at the finest (LIST) or seconds (MLSD).
    EXPECT_LE(std::llabs(static_cast<long long>(*entry.modified - info.st_mtime)), 60);
    EXPECT_EQ(Ftp_GetNextFileInDirectory(name), 0);

    EXPECT_EQ(AllNames("*"), (std::set<std::string>{"data.bin", "second.txt", "sub"}));
    // A mask with no wildcard finds the single entry with that name.
    ASSERT_EQ(Ftp_GetFirstFileInDirectory("sub", name), 1);
    EXPECT_EQ(Ftp_IsDirectory(), 1);
    ASSERT_EQ(Ftp_GetFirstFileInDirectory("sec?nd.*", name), 1);
    ASSERT_EQ(Ftp_GetFileProperties(entry), 1);
    EXPECT_TRUE(entry.readOnly);
    // After this failed search, IsDirectory must not still describe sec?nd's entry.
    EXPECT_EQ(Ftp_GetFirstFileInDirectory("*.none", name), 0);
    EXPECT_EQ(Ftp_IsDirectory(), 0) << "a failed search leaves no entry";
}

void WholeSession::DownloadRenameAndRemove(const std::string& remoteWork) {
    WriteFile(m_local.File("target"), "old contents");
    // The download replaces the earlier contents of an existing local file, byte for byte.
    ASSERT_EQ(Ftp_DownloadFile("data.bin", m_local.File("target")), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(m_local.File("target")), kBinary);

    ASSERT_EQ(Ftp_RenameFile("data.bin", "renamed.bin"), 1) << Ftp_LastError();
    WriteFile(m_local.File("kept"), "kept");
    // The old name no longer exists on the server, so the download fails and leaves the existing
    // local file as it was.
    EXPECT_EQ(Ftp_DownloadFile("data.bin", m_local.File("kept")), 0);
    EXPECT_EQ(ReadFile(m_local.File("kept")), "kept");
    EXPECT_TRUE(FileExists(remoteWork + "/renamed.bin"));

    // second.txt gets its write permission back before it is deleted.
    ASSERT_EQ(chmod((remoteWork + "/second.txt").c_str(), 0644), 0);
    EXPECT_EQ(Ftp_DeleteFile("renamed.bin"), 1) << Ftp_LastError();
    // An absolute path to a file that does not exist fails.
    EXPECT_EQ(Ftp_DeleteFile("/" + std::string("nonexistent")), 0);
    EXPECT_EQ(Ftp_DeleteFile("second.txt"), 1) << Ftp_LastError();
    EXPECT_EQ(Ftp_RemoveDirectory("sub"), 1) << Ftp_LastError();
    // The work directory can only be removed from its parent, and once it is gone changing into it
    // fails.
    ASSERT_EQ(Ftp_ChangeDirectory(".."), 1) << Ftp_LastError();
    EXPECT_EQ(Ftp_RemoveDirectory("work dir"), 1) << Ftp_LastError();
    EXPECT_FALSE(std::filesystem::exists(remoteWork));
    EXPECT_EQ(Ftp_ChangeDirectory("work dir"), 0);
}

// Each server runs in passive and in active mode, and the test names join the server and mode,
// such as "vsftpdActive".
INSTANTIATE_TEST_SUITE_P(
    Servers, WholeSession,
    ::testing::Values(SessionCase{"pyftpdlib", true}, SessionCase{"pyftpdlib", false},
                      SessionCase{"vsftpd", true}, SessionCase{"vsftpd", false}),
    [](const ::testing::TestParamInfo<SessionCase>& info) {
        return std::string(info.param.server) + (info.param.passive ? "Passive" : "Active");
    });

class TransferMode : public FtpSessionTest, public ::testing::WithParamInterface<const char*> {};

// ASCII: local lines end in LF, the wire's in CR LF, and each server keeps
// its own; binary: every byte as it is.
TEST_P(TransferMode, AsciiConvertsLineEndsBinaryKeepsBytes) {
    FtpServer server(GetParam());
    ASSERT_TRUE(server.Started()) << server.Log();
    // The file is written straight onto the server's disk with CR LF line ends.
    WriteFile(server.Home() + "/crlf.txt", "a\r\nb\r\n");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();

    // Transfers are binary unless ASCII mode is turned on, so CR LF arrives unchanged.
    ASSERT_EQ(Ftp_DownloadFile("crlf.txt", m_local.File("binary")), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(m_local.File("binary")), "a\r\nb\r\n");
    WriteFile(m_local.File("bytes"), kBinary);
    ASSERT_EQ(Ftp_UploadFile(m_local.File("bytes"), "bytes"), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(server.Home() + "/bytes"), kBinary);

    // ASCII stays on only until TearDown turns it off again.
    Ftp_UseAsciiTransfer(1);
    ASSERT_EQ(Ftp_DownloadFile("crlf.txt", m_local.File("ascii")), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(m_local.File("ascii")), "a\nb\n");
    WriteFile(m_local.File("lines"), "x\ny\n");
    ASSERT_EQ(Ftp_UploadFile(m_local.File("lines"), "lines"), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(server.Home() + "/lines"), "x\ny\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, TransferMode, ::testing::Values("pyftpdlib", "vsftpd"));

// Names as people make them: blanks anywhere, ';' (which MLSD also uses
// between facts), and a symbolic link, listed by its own name.
class ListedNames : public FtpSessionTest, public ::testing::WithParamInterface<const char*> {};

// Each file's contents are its own name, so a file's size and contents show which entry was used.
TEST_P(ListedNames, ComeBackWhole) {
    FtpServer server(GetParam());
    ASSERT_TRUE(server.Started()) << server.Log();
    const std::set<std::string> names = {"a b.txt", " lead", "two  blanks", "semi;colon; x"};
    for (const std::string& name : names) WriteFile(server.Home() + "/" + name, name);
    // The link is relative and points at "a b.txt"; the listing must give only "ln", without the "
    // -> target" part.
    std::filesystem::create_symlink("a b.txt", server.Home() + "/ln");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();
    std::set<std::string> expected = names;
    expected.insert("ln");
    // An empty mask matches every name.
    EXPECT_EQ(AllNames(""), expected);
    std::string name;
    // "semi;colon; x" is the only name starting with "semi".
    ASSERT_EQ(Ftp_GetFirstFileInDirectory("semi*", name), 1);
    std::uint64_t size = 0;
    ASSERT_EQ(Ftp_GetFileSize(size), 1);
    EXPECT_EQ(size, std::string("semi;colon; x").size());
    ASSERT_EQ(Ftp_DownloadFile(" lead", m_local.File("lead")), 1) << Ftp_LastError();
    EXPECT_EQ(ReadFile(m_local.File("lead")), " lead");
}

INSTANTIATE_TEST_SUITE_P(Servers, ListedNames, ::testing::Values("pyftpdlib", "vsftpd"));

// A server that names MLST in FEAT but then refuses MLSD is asked for LIST,
// and not for MLSD again.
TEST_F(FtpSessionTest, RefusedMlsdFallsBackToList) {
    // The "no-mlsd" option makes the server refuse MLSD while still naming MLST in FEAT.
    FtpServer server("pyftpdlib", "no-mlsd");
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(server.Home() + "/one", "1");
    WriteFile(server.Home() + "/two", "22");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();
    // Listing twice shows that the fallback is remembered: the server records the refusal only
    // once.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(AllNames("*"), (std::set<std::string>{"one", "two"})) << Ftp_LastError();
    EXPECT_EQ(server.Marks("mlsd-refused"), 1) << "asked once, then LIST only";
}

TEST_F(FtpSessionTest, WrongPasswordOrUserIsRefused) {
    FtpServer py("pyftpdlib");
    FtpServer vs("vsftpd");
    ASSERT_TRUE(py.Started() && vs.Started()) << py.Log() << vs.Log();
    Ftp_UsePort(py.Port());
    // A wrong password leaves "Login denied" in the error text and no open session.
    EXPECT_EQ(Ftp_Login("127.0.0.1", "ftpuser", "wrong", 1), 0);
    EXPECT_NE(Ftp_LastError().find("Login denied"), std::string::npos) << Ftp_LastError();
    EXPECT_FALSE(Ftp_LoggedIn());
    Ftp_UsePort(vs.Port());
    EXPECT_EQ(Ftp_Login("127.0.0.1", "nosuchuser", "x", 1), 0);
    EXPECT_FALSE(Ftp_LoggedIn());
    // A failed login also ends the session that was open before it.
    ASSERT_EQ(Ftp_Login("ftp://127.0.0.1:" + std::to_string(py.Port()), "ftpuser", "secret", 1), 1);
    EXPECT_EQ(Ftp_Login("127.0.0.1", "nosuchuser", "x", 1), 0);
    EXPECT_FALSE(Ftp_LoggedIn());
}

TEST_F(FtpSessionTest, EveryCommandNeedsALogin) {
    WriteFile(m_local.File("f"), "f");
    std::string text;
    std::uint64_t size = 0;
    FtpListEntry entry;
    // Every command, Logout included, returns 0 without a session, and its error text names
    // FtpLogin.
    const std::vector<std::function<int()>> commands = {
        [] { return Ftp_Logout(); },
        [] { return Ftp_CreateDirectory("d"); },
        [] { return Ftp_RemoveDirectory("d"); },
        [] { return Ftp_ChangeDirectory("d"); },
        [&] { return Ftp_GetDirectory(text); },
        [] { return Ftp_RenameFile("a", "b"); },
        [] { return Ftp_DeleteFile("a"); },
        [&] { return Ftp_UploadFile(m_local.File("f"), "f"); },
        [&] { return Ftp_DownloadFile("f", m_local.File("g")); },
        [&] { return Ftp_GetFirstFileInDirectory("*", text); },
        [&] { return Ftp_GetNextFileInDirectory(text); },
        [] { return Ftp_IsDirectory(); },
        [&] { return Ftp_GetFileSize(size); },
        [&] { return Ftp_GetFileProperties(entry); },
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i](), 0) << "command " << i;
        EXPECT_NE(Ftp_LastError().find("FtpLogin"), std::string::npos) << "command " << i;
    }
    // The download without a session must not create the local file.
    EXPECT_FALSE(FileExists(m_local.File("g")));
}

TEST_F(FtpSessionTest, ServerTextsThatAreNoHostAreRefusedWithoutConnecting) {
    // None of these is a usable host: empty, with a path, user or blank, port 0 or above 65535, an
    // unclosed bracket, an embedded CR LF, or a URL with no host. Each fails with an error text
    // and no connection is made.
    for (const char* server : {"", "host/path", "user@host", "host:0", "host:99999", "[::1",
                               "ho st", "host\r\nQUIT", "ftp://"}) {
        EXPECT_EQ(Ftp_Login(server, "u", "p", 1), 0) << server;
        EXPECT_FALSE(Ftp_LastError().empty()) << server;
    }
}

// Names that would end an FTP command early, and local files that are no
// regular files, are refused before anything is sent; nothing changes on
// either side.
TEST_F(FtpSessionTest, BadNamesAreRefused) {
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(server.Home() + "/keep", "keep");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();
    // CR LF, LF or NUL inside a name could end the command early and start another, such as the
    // DELE here.
    EXPECT_EQ(Ftp_CreateDirectory("x\r\nDELE keep"), 0);
    EXPECT_EQ(Ftp_RenameFile("keep\nb", "c"), 0);
    EXPECT_EQ(Ftp_DeleteFile(std::string("keep\0x", 6)), 0);
    // A FIFO, a directory and a missing file are each refused as upload sources. The FIFO is
    // refused again even with "/" as the remote name.
    ASSERT_EQ(mkfifo(m_local.File("fifo").c_str(), 0600), 0);
    EXPECT_EQ(Ftp_UploadFile(m_local.File("fifo"), "fifo"), 0);
    EXPECT_NE(Ftp_LastError().find("not a regular file"), std::string::npos) << Ftp_LastError();
    EXPECT_EQ(Ftp_UploadFile(m_local.Path(), "dir"), 0);
    EXPECT_EQ(Ftp_UploadFile(m_local.File("missing"), "missing"), 0);
    EXPECT_EQ(Ftp_UploadFile(m_local.File("fifo"), "/"), 0);
    // A download into a directory, into a path whose parent does not exist, or onto the FIFO
    // fails.
    EXPECT_EQ(Ftp_DownloadFile("keep", m_local.Path()), 0);
    EXPECT_EQ(Ftp_DownloadFile("keep", m_local.File("no/such/dir/file")), 0);
    EXPECT_EQ(Ftp_DownloadFile("keep", m_local.File("fifo")), 0);
    // The server's home still holds only "keep", with its contents unchanged.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(server.Home()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(ReadFile(server.Home() + "/keep"), "keep");
}

// A server whose SIZE reply is more or less than what it sends: the
// download fails and the local file stays as it was.
class LyingSize : public FtpSessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LyingSize, DownloadFailsAndKeepsTheLocalFile) {
    // The server parameter makes the SIZE reply larger or smaller than the 10,000 bytes actually
    // sent.
    FtpServer server("pyftpdlib", GetParam());
    ASSERT_TRUE(server.Started()) << server.Log();
    WriteFile(server.Home() + "/file", std::string(10000, 'x'));
    WriteFile(m_local.File("file"), "previous");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();
    EXPECT_EQ(Ftp_DownloadFile("file", m_local.File("file")), 0);
    EXPECT_FALSE(Ftp_LastError().empty());
    EXPECT_TRUE(ReadFile(m_local.File("file")) == "previous");
    // The local directory still holds one entry, the original file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_local.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no partial file is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Servers, LyingSize, ::testing::Values("size-over", "size-under"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(FtpSessionTest, StopRequestEndsTheLogin) {
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    // The stop is requested before the login starts, so the login fails at once. The request is
    // cleared before any check, so no later call sees it.
    platform::RequestStop();
    const int loggedIn = Login(server, true);
    platform::ClearStopRequest();
    EXPECT_EQ(loggedIn, 0);
    EXPECT_NE(Ftp_LastError().find("stopped"), std::string::npos) << Ftp_LastError();
}

// A server that accepts the connection and never greets: the login waits
// until a stop request ends it.
TEST_F(FtpSessionTest, StopRequestEndsTheWaitForASilentServer) {
    // The "silent" server accepts the connection and never sends a greeting.
    FtpServer server("pyftpdlib", "silent");
    ASSERT_TRUE(server.Started()) << server.Log();
    int loggedIn = -1;
    // The login runs on its own thread because it blocks while it waits for the greeting; loggedIn
    // is read only after join.
    std::thread login([&] { loggedIn = Login(server, true); });
    // Bounded only so that a broken server cannot hang the test run.
    for (int i = 0; i < 3000 && !server.SawConnection(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server.SawConnection());
    platform::RequestStop();
    login.join();
    platform::ClearStopRequest();
    EXPECT_EQ(loggedIn, 0);
    EXPECT_NE(Ftp_LastError().find("stopped"), std::string::npos) << Ftp_LastError();
}

TEST_F(FtpSessionTest, HundredThousandFilesAreListed) {
    constexpr int kFiles = 100000;
    FtpServer server("pyftpdlib");
    ASSERT_TRUE(server.Started()) << server.Log();
    const std::string many = server.Home() + "/many";
    std::filesystem::create_directory(many);
    // The files are empty, and all 100,000 match "f*".
    for (int i = 0; i < kFiles; ++i) WriteFile(many + "/f" + std::to_string(i), "");
    ASSERT_EQ(Login(server, true), 1) << Ftp_LastError();
    ASSERT_EQ(Ftp_ChangeDirectory("many"), 1) << Ftp_LastError();
    int count = 0;
    std::string name;
    for (int more = Ftp_GetFirstFileInDirectory("f*", name); more;
         more = Ftp_GetNextFileInDirectory(name))
        ++count;
    EXPECT_EQ(count, kFiles) << Ftp_LastError();
}

// A size of nullopt means the line is not a final 213 reply; kUnreadableSize means it is one but
// the number cannot be read.
struct SizeReplyCase {
    const char* line;
    std::optional<std::int64_t> size;
};

class SizeReply : public ::testing::TestWithParam<SizeReplyCase> {};

TEST_P(SizeReply, IsReadWhole) {
    EXPECT_EQ(ParseSizeReply(GetParam().line), GetParam().size) << GetParam().line;
}

// Only plain digits that fit in int64 are read: a sign, trailing words or INT64_MAX+1 give
// kUnreadableSize. A "213-" line starts a multi-line reply, and any other code gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Replies, SizeReply,
    ::testing::Values(SizeReplyCase{"213 9995\r\n", 9995}, SizeReplyCase{"213 0", 0},
                      SizeReplyCase{"213 -5\r\n", kUnreadableSize},
                      SizeReplyCase{"213 +5\r\n", kUnreadableSize},
                      SizeReplyCase{"213 12 bytes\r\n", kUnreadableSize},
                      SizeReplyCase{"213 9223372036854775808\r\n", kUnreadableSize},
                      SizeReplyCase{"213 9223372036854775807", INT64_MAX},
                      SizeReplyCase{"213-status follows\r\n", std::nullopt},
                      SizeReplyCase{"150 Opening data connection\r\n", std::nullopt}));

// A feature line starts with a blank and names MLST in any case. The header line and a shorter
// word such as "MLS" do not count.
TEST(FeatReply, NamesMlstInAnyCase) {
    EXPECT_TRUE(FeatureLineNamesMlst(" MLST type*;size*;modify*;\r\n"));
    EXPECT_TRUE(FeatureLineNamesMlst(" mlst type*;"));
    EXPECT_FALSE(FeatureLineNamesMlst(" MDTM\r\n"));
    EXPECT_FALSE(FeatureLineNamesMlst("211-Features:\r\n"));
    EXPECT_FALSE(FeatureLineNamesMlst(" MLS"));
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

class SearchMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SearchMask, Matches) {
    EXPECT_EQ(FtpMaskMatches(GetParam().name, GetParam().mask), GetParam().matches)
        << GetParam().name << " ~ " << GetParam().mask;
}

// "*" matches any run of characters and "?" exactly one. Matching is case-sensitive, "*.*" also
// matches a name with no dot, an empty mask matches every name, and brackets are plain characters.
// "abxbcd" against "*b?d" only matches if "*" gives up the first "b" and tries the later one.
INSTANTIATE_TEST_SUITE_P(
    Masks, SearchMask,
    ::testing::Values(MaskCase{"a.jpg", "*.jpg", true}, MaskCase{"a.jpg.txt", "*.jpg", false},
                      MaskCase{"aab", "*ab", true}, MaskCase{"abc", "a?c", true},
                      MaskCase{"ac", "a?c", false}, MaskCase{"README", "*.*", true},
                      MaskCase{"x", "", true}, MaskCase{"A.JPG", "*.jpg", false},
                      MaskCase{"a b c", "a*c", true}, MaskCase{"abxbcd", "*b?d", true},
                      MaskCase{"[x]", "[x]", true}, MaskCase{"x", "[x]", false}));

}  // namespace
