// Downloads from real HTTP servers on loopback (harness/http_server):
// python3's http.server for good transfers, our faulty server for stalls,
// drops, short bodies, error statuses and redirects. An existing target
// must come out of every failure exactly as it was.
#include "common/http_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/stop_request.h"
#include "support/http_server.h"

namespace {

using testsupport::HttpServer;
using testsupport::ReadFile;
using testsupport::TestPattern;
using testsupport::WriteFile;

// Short, so that a stalled server is given up quickly.
constexpr long kTestTimeoutSeconds = 1;
// A generous limit for a condition that holds within moments.
constexpr auto kConditionLimit = std::chrono::seconds(60);

// Fills only the four fields the tests vary; every other field of the DownloadRequest keeps what
// its default construction gives it, so a test that needs caFile sets it on the returned request.
DownloadRequest Request(const std::string& url, const std::string& file,
                        ExistingTarget existing = ExistingTarget::kReplace,
                        long timeoutSeconds = kTestTimeoutSeconds) {
    DownloadRequest request;
    request.url = url;
    request.file = file;
    request.existing = existing;
    request.timeoutSeconds = timeoutSeconds;
    return request;
}

// Returns the names directly inside `directory`, sorted so the result can be compared with a fixed
// vector whatever order the iterator yields. A result of just {"target.bin"} shows that nothing
// else, such as a partial download, was left beside the target.
std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One faulty server serves the whole suite, while each test gets its own temporary output
// directory and its own progress counters. Download() always writes to target.bin in that
// directory with the one-second timeout.
class HttpDownload : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // release() takes the server out of its owning holder so that a static raw pointer can
        // keep it running across tests; TearDownTestSuite deletes it.
        s_faulty = HttpServer::Faulty().release();
        ASSERT_TRUE(s_faulty->Started());
    }
    static void TearDownTestSuite() {
        delete s_faulty;
        s_faulty = nullptr;
    }
    // Reuses the fixture's progress object, so a test that downloads more than once sees counters
    // that were not reset between its calls.
    DownloadOutcome Download(const std::string& url,
                             ExistingTarget existing = ExistingTarget::kReplace) {
        return DownloadToFile(Request(url, Target(), existing), progress);
    }
    std::string Target() const { return m_out.File("target.bin"); }

    static HttpServer* s_faulty;
    testsupport::TempDir m_out;
    DownloadProgress progress;
};

HttpServer* HttpDownload::s_faulty = nullptr;

TEST_F(HttpDownload, FileFromHttpServerArrivesWholeWithItsProgress) {
    testsupport::TempDir served;
    // 3 MiB plus 17 bytes, so the last chunk of any read buffer whose size is a power of two is a
    // partial one.
    constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
    WriteFile(served.File("data.bin"), TestPattern(kSize));
    const auto server = HttpServer::Files(served.Path());
    ASSERT_TRUE(server->Started());
    WriteFile(Target(), "old contents");
    const DownloadOutcome outcome = Download(server->Url("data.bin"));
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem << server->Log();
    EXPECT_TRUE(ReadFile(Target()) == TestPattern(kSize));
    // received must equal the bytes written, and total must equal the length the server announced.
    EXPECT_EQ(progress.received.load(), kSize);
    EXPECT_EQ(progress.total.load(), static_cast<std::int64_t>(kSize));
    EXPECT_EQ(DirectoryEntries(m_out.Path()), std::vector<std::string>{"target.bin"});
}

TEST_F(HttpDownload, FileFromFtpServerArrivesWhole) {
    testsupport::TempDir served;
    constexpr std::size_t kSize = 2 * 1024 * 1024 + 5;
    WriteFile(served.File("data.bin"), TestPattern(kSize));
    const auto server = HttpServer::Ftp(served.Path());
    ASSERT_TRUE(server->Started());
    // The same download path over FTP; afterwards a missing file must fail as a transfer failure
    // and leave the previous contents of the target untouched.
    const DownloadOutcome outcome = Download(server->Url("data.bin"));
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem << server->Log();
    EXPECT_TRUE(ReadFile(Target()) == TestPattern(kSize));
    WriteFile(Target(), "old contents");
    EXPECT_EQ(Download(server->Url("missing.bin")).status, DownloadStatus::kTransferFailed);
    EXPECT_EQ(ReadFile(Target()), "old contents");
}

TEST_F(HttpDownload, RedirectsAreFollowed) {
    // The redirect/3 path must lead, by way of redirects, to a 1000-byte pattern body.
    const DownloadOutcome outcome = Download(s_faulty->Url("redirect/3"));
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem;
    EXPECT_EQ(ReadFile(Target()), TestPattern(1000));
}

TEST_F(HttpDownload, HttpsChecksTheCertificate) {
    const auto server = HttpServer::FaultyTls();
    ASSERT_TRUE(server->Started()) << server->Log();
    WriteFile(Target(), "old contents");
    // Without caFile the server's certificate is not accepted and the message names the
    // certificate; the same request then succeeds once caFile names the server's own certificate
    // file.
    DownloadRequest request = Request(server->Url("ok/4000"), Target());
    DownloadOutcome outcome = DownloadToFile(request, progress);
    EXPECT_EQ(outcome.status, DownloadStatus::kTransferFailed);
    EXPECT_NE(outcome.problem.find("certificate"), std::string::npos) << outcome.problem;
    EXPECT_EQ(ReadFile(Target()), "old contents");

    request.caFile = server->CertificateFile();
    outcome = DownloadToFile(request, progress);
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem << server->Log();
    EXPECT_EQ(ReadFile(Target()), TestPattern(4000));
}

struct FailureCase {
    const char* path;
    const char* why;
};

// Each case rewrites the old contents first, so every case starts from the same target. The stall
// case ends only through the one-second timeout; the loop and file: redirect cases must be refused
// rather than followed.
TEST_F(HttpDownload, BrokenTransfersFailAndLeaveTheOldFileAlone) {
    const FailureCase cases[] = {
        {"stall/100", "stalls after half the body"},
        {"drop/100000", "resets the connection after half the body"},
        {"short/100", "closes after half the announced body"},
        {"status/404", "not found"},
        {"status/500", "server error"},
        {"loop", "redirects for ever"},
        {"to-file", "redirects to a file: URL"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.why);
        WriteFile(Target(), "old contents");
        const DownloadOutcome outcome = Download(s_faulty->Url(c.path));
        EXPECT_EQ(outcome.status, DownloadStatus::kTransferFailed) << outcome.problem;
        EXPECT_FALSE(outcome.problem.empty());
        EXPECT_EQ(ReadFile(Target()), "old contents");
        // The listing check shows that no partial file from the failed transfer stays in the
        // output directory.
        EXPECT_EQ(DirectoryEntries(m_out.Path()), std::vector<std::string>{"target.bin"});
    }
}

TEST_F(HttpDownload, PortWithoutAServerIsATransferFailure) {
    // A port that was free a moment ago: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the kernel pick a free loopback port, getsockname reads back which
    // one it chose, and closing the socket leaves nothing listening there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    WriteFile(Target(), "old contents");
    const DownloadOutcome outcome =
        Download("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x");
    EXPECT_EQ(outcome.status, DownloadStatus::kTransferFailed);
    // "onnect" matches both "Connect" and "connect", whichever case the message uses.
    EXPECT_NE(outcome.problem.find("onnect"), std::string::npos) << outcome.problem;
    EXPECT_EQ(ReadFile(Target()), "old contents");
}

TEST_F(HttpDownload, BadUrlsAreRefusedBeforeAnyConnection) {
    // The port makes every case a URL that would reach the running faulty server if it were not
    // refused.
    const std::string port = std::to_string(s_faulty->Port());
    // Covers an empty URL, CR LF, a bare LF or a tab inside the URL, an unknown scheme, a file:
    // URL, a missing scheme and a missing host. Each must give kBadUrl with a message and must not
    // create the target.
    const std::string cases[] = {
        "",
        "http://127.0.0.1:" + port + "/ok/10\r\nX-Injected: 1",
        "http://127.0.0.1:" + port + "/ok/10\n",
        "http://127.0.0.1:" + port + "/ok\t/10",
        "gopher://127.0.0.1:" + port + "/",
        "file:///etc/hostname",
        "127.0.0.1:" + port + "/ok/10",
        "http://",
        "http:///ok/10",
        "ftp://:21/file",
        "http://user@/x",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        const DownloadOutcome outcome = Download(url);
        EXPECT_EQ(outcome.status, DownloadStatus::kBadUrl);
        EXPECT_FALSE(outcome.problem.empty());
        EXPECT_FALSE(testsupport::FileExists(Target()));
    }
    // The faulty server's log must not contain the header line carried by the CR LF case, which
    // shows that no request carrying it was sent.
    EXPECT_EQ(s_faulty->Log().find("X-Injected"), std::string::npos);
}

TEST_F(HttpDownload, SchemesAreKnownWhateverTheirCase) {
    for (const char* scheme : {"http", "HTTP", "Https", "ftp", "FTP"})
        EXPECT_EQ(CheckDownloadUrl(std::string(scheme) + "://example.org/a"), "") << scheme;
}

// kKeep refuses with kTargetExists, kMoveAside renames the old file to the first free "target
// (n).bin" and reports that name in movedAside, and kReplace overwrites without adding a file. In
// the final sorted listing "target (1).bin" comes before "target.bin" because a space (0x20) sorts
// below a dot (0x2E).
TEST_F(HttpDownload, ExistingTargetIsReplacedKeptOrMovedAside) {
    const std::string url = s_faulty->Url("ok/500");
    WriteFile(Target(), "first");
    EXPECT_EQ(Download(url, ExistingTarget::kKeep).status, DownloadStatus::kTargetExists);
    EXPECT_EQ(ReadFile(Target()), "first");
    EXPECT_EQ(DirectoryEntries(m_out.Path()), std::vector<std::string>{"target.bin"});

    DownloadOutcome outcome = Download(url, ExistingTarget::kMoveAside);
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem;
    EXPECT_EQ(outcome.movedAside, m_out.File("target (1).bin"));
    EXPECT_EQ(ReadFile(m_out.File("target (1).bin")), "first");
    EXPECT_EQ(ReadFile(Target()), TestPattern(500));

    WriteFile(Target(), "second");
    outcome = Download(url, ExistingTarget::kMoveAside);
    ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem;
    EXPECT_EQ(ReadFile(m_out.File("target (1).bin")), "first");
    EXPECT_EQ(ReadFile(m_out.File("target (2).bin")), "second");

    WriteFile(Target(), "third");
    ASSERT_EQ(Download(url, ExistingTarget::kReplace).status, DownloadStatus::kDone);
    EXPECT_EQ(ReadFile(Target()), TestPattern(500));
    EXPECT_EQ(DirectoryEntries(m_out.Path()),
              (std::vector<std::string>{"target (1).bin", "target (2).bin", "target.bin"}));
}

TEST_F(HttpDownload, MissingTargetIsNotMovedAsideNorRefused) {
    for (ExistingTarget existing : {ExistingTarget::kKeep, ExistingTarget::kMoveAside}) {
        // The previous pass created the target, so each pass removes it first and starts with no
        // existing file.
        std::filesystem::remove(Target());
        const DownloadOutcome outcome = Download(s_faulty->Url("ok/10"), existing);
        ASSERT_EQ(outcome.status, DownloadStatus::kDone) << outcome.problem;
        // With no existing file, neither policy refuses the download or moves anything aside.
        EXPECT_EQ(outcome.movedAside, "");
        EXPECT_EQ(DirectoryEntries(m_out.Path()), std::vector<std::string>{"target.bin"});
    }
}

TEST_F(HttpDownload, UnwritableTargetIsAFileFailure) {
    std::filesystem::create_directory(m_out.File("a-directory"));
    ASSERT_EQ(::mkfifo(m_out.File("a-fifo").c_str(), 0600), 0);
    // The three cases are a missing parent directory, an existing directory and a FIFO. Each must
    // give kFileFailed with the path in the message, and the directory and the FIFO must still be
    // there afterwards.
    for (const char* name : {"no/such/dir/x", "a-directory", "a-fifo"}) {
        SCOPED_TRACE(name);
        const DownloadOutcome outcome =
            DownloadToFile(Request(s_faulty->Url("ok/10"), m_out.File(name)), progress);
        EXPECT_EQ(outcome.status, DownloadStatus::kFileFailed);
        EXPECT_NE(outcome.problem.find(name), std::string::npos) << outcome.problem;
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_out.File("a-directory")));
    EXPECT_TRUE(std::filesystem::is_fifo(m_out.File("a-fifo")));
}

// Runs a download of a stalling server on another thread and calls `end`
// once the first bytes have arrived.
template <typename End>
DownloadOutcome EndStalledDownload(const std::string& url, const std::string& target,
                                   DownloadProgress& progress, End end) {
    // Written by the worker thread and read only after join(), which orders that write before the
    // return.
    DownloadOutcome outcome;
    // The server's stall outlasts any reasonable wait: only `end` ends it.
    std::thread worker([&] {
        // A 600-second timeout, so that only `end` can end the download, not the timeout.
        outcome = DownloadToFile(Request(url, target, ExistingTarget::kReplace, 600), progress);
    });
    const auto deadline = std::chrono::steady_clock::now() + kConditionLimit;
    // Polls every 10 ms until the first bytes are counted or the limit passes; end() runs in
    // either case, so the worker is always signalled before join().
    while (progress.received.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    end();
    worker.join();
    return outcome;
}

// stall/1000 sends 1000 bytes of an announced 2000 and then stalls. Setting cancel, and then a
// process-wide stop request, must each end the download as kAborted and leave the old target and
// the directory as they were.
TEST_F(HttpDownload, CancelAndStopRequestEndAStalledDownload) {
    WriteFile(Target(), "old contents");
    DownloadOutcome outcome = EndStalledDownload(s_faulty->Url("stall/1000"), Target(), progress,
                                                 [&] { progress.cancel = true; });
    EXPECT_EQ(outcome.status, DownloadStatus::kAborted) << outcome.problem;
    EXPECT_EQ(progress.received.load(), 1000u);
    EXPECT_EQ(progress.total.load(), 2000);

    // A fresh progress object, because the first one still has cancel set and its counters filled.
    DownloadProgress second;
    outcome = EndStalledDownload(s_faulty->Url("stall/1000"), Target(), second,
                                 [] { platform::RequestStop(); });
    // Clears the process-wide request right away, so that later tests and downloads are not
    // stopped by it.
    platform::ClearStopRequest();
    EXPECT_EQ(outcome.status, DownloadStatus::kAborted) << outcome.problem;
    EXPECT_EQ(ReadFile(Target()), "old contents");
    EXPECT_EQ(DirectoryEntries(m_out.Path()), std::vector<std::string>{"target.bin"});
}

struct ShownCase {
    const char* url;
    const char* shown;
};

// Passwords become "***" and CR and LF each become '?'. In "p@ss:w@h/x@y" the userinfo ends at the
// last '@' before the path, so the '@' inside the password stays hidden and the '@' in the path
// stays shown. Text without "://" is returned as it is.
TEST(UrlForDisplay, PasswordsAndControlCharactersNeverShow) {
    const ShownCase cases[] = {
        {"http://h/a", "http://h/a"},
        {"ftp://ann:secret@h:21/f", "ftp://ann:***@h:21/f"},
        {"https://ann:p@ss:w@h/x@y", "https://ann:***@h/x@y"},
        {"ftp://ann@h/f", "ftp://ann@h/f"},
        {"http://h/a:b@c", "http://h/a:b@c"},
        {"http://h/a\r\nforged", "http://h/a??forged"},
        {"no scheme:x@y", "no scheme:x@y"},
    };
    for (const ShownCase& c : cases) EXPECT_EQ(UrlForDisplay(c.url), c.shown) << c.url;
}

struct AsideCase {
    const char* path;
    unsigned number;
    const char* expected;
};

// The number goes before the last dot of the final name component only. A leading dot as in
// ".profile" and a dot in a directory name such as "/d.x" do not count, so such names take the
// number at the end.
TEST(AsideName, NumberGoesBeforeTheLastExtensionOfTheFileName) {
    const AsideCase cases[] = {
        {"/d/report.txt", 1, "/d/report (1).txt"},
        {"/d/archive.tar.gz", 2, "/d/archive.tar (2).gz"},
        {"/d/.profile", 1, "/d/.profile (1)"},
        {"/d.x/README", 3, "/d.x/README (3)"},
        {"plain", 12, "plain (12)"},
    };
    for (const AsideCase& c : cases) EXPECT_EQ(AsideName(c.path, c.number), c.expected) << c.path;
}

}  // namespace
