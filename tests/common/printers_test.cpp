/*
 * Tests the printer functions against a print server started once for the suite, with HOME and
 * CUPS_SERVERROOT pointed at a temporary folder so only the test's own options count. Each call
 * runs on a fresh thread, so the environment set by the test is what that call reads. The cases
 * cover listing queues and user instances, and choosing the default from the server, the user's
 * options and LPDEST. They also cover an unreachable server, a server that never answers, and a
 * pending stop request.
 */
#include "common/printers.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/stop_request.h"
#include "support/print_server.h"
#include "support/temp_dir.h"

namespace {

using testsupport::PrintServer;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The names of `wanted` missing from `names`.
std::vector<std::string> Missing(const std::vector<std::string>& names,
                                 const std::vector<std::string>& wanted) {
    std::vector<std::string> missing;
    for (const std::string& name : wanted)
        if (std::find(names.begin(), names.end(), name) == names.end()) missing.push_back(name);
    return missing;
}

// A loopback port that nothing listens on.
int ClosedPort() {
    // Binding to port 0 makes the kernel pick a free port; once the socket is closed, nothing
    // listens on it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The client library reads HOME, CUPS_SERVERROOT and friends once per
// thread; a fresh thread for each read makes each case see its own settings.
template <typename Fn>
auto OnFreshThread(Fn fn) {
    // std::launch::async forces a new thread, and get() waits for it and hands back its result.
    return std::async(std::launch::async, fn).get();
}

// What the printer functions see: a server, a home without the user's
// print options, no system-wide options, no default set in the environment.
class Printers : public ::testing::Test {
  protected:
    // One server serves the whole suite: it starts before the first test and stops after the last.
    static void SetUpTestSuite() { s_server = std::make_unique<PrintServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_FALSE(s_server->Address().empty()) << "the test print server did not start";
        // LPDEST and PRINTER are cleared so that the caller's own environment cannot choose the
        // default.
        unsetenv("LPDEST");
        unsetenv("PRINTER");
    }

    void WriteUserOptions(const std::string& text) const {
        // The fresh home has no .cups folder, so it is made before the options file is written.
        std::system(("mkdir -p '" + m_home.File(".cups") + "'").c_str());
        testsupport::WriteFile(m_home.File(".cups/lpoptions"), text);
    }

    static std::unique_ptr<PrintServer> s_server;
    TempDir m_home;
    // Members are built in declaration order, so m_home exists before these take its path.
    ScopedEnv m_homeEnv{"HOME", m_home.Path()};
    ScopedEnv m_rootEnv{"CUPS_SERVERROOT", m_home.Path()};
    ScopedEnv m_serverEnv{"CUPS_SERVER", s_server ? s_server->Address() : ""};
};

std::unique_ptr<PrintServer> Printers::s_server;

}  // namespace

TEST_F(Printers, ListsTheServersQueues) {
    std::vector<std::string> names = OnFreshThread(EnumPrinters);
    EXPECT_EQ(Missing(names, {"vesk_first", "vesk_second"}), std::vector<std::string>{})
        << s_server->Log();
    // A queue must appear only once in the list.
    EXPECT_EQ(std::count(names.begin(), names.end(), "vesk_first"), 1);
}

TEST_F(Printers, ListsTheUsersInstances) {
    // A Dest line in the user's options adds the instance vesk_first/draft alongside the plain
    // queues.
    WriteUserOptions("Dest vesk_first/draft sides=one-sided\n");
    EXPECT_EQ(
        Missing(OnFreshThread(EnumPrinters), {"vesk_first", "vesk_first/draft", "vesk_second"}),
        std::vector<std::string>{});
}

struct DefaultCase {
    const char* name;
    const char* userOptions;  // ~/.cups/lpoptions, none when null
    const char* lpdest;       // LPDEST, unset when null
    const char* expected;
};

class DefaultPrinter : public Printers, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultPrinter, FollowsTheServerAndTheUser) {
    const DefaultCase& c = GetParam();
    if (c.userOptions) WriteUserOptions(c.userOptions);
    std::optional<ScopedEnv> lpdest;
    // LPDEST is set only when the case asks for it, and only for the scope of this test.
    if (c.lpdest) lpdest.emplace("LPDEST", c.lpdest);
    EXPECT_EQ(OnFreshThread(DPGetDefaultPrinter), c.expected);
}

// The cases rank the sources: the server's default applies alone, a user Default overrides it with
// the instance name kept, and LPDEST overrides the user.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultPrinter,
    ::testing::Values(
        DefaultCase{"ServerDefault", nullptr, nullptr, "vesk_second"},
        DefaultCase{"UserDefault", "Default vesk_first\n", nullptr, "vesk_first"},
        DefaultCase{"UserInstance", "Default vesk_first/draft\n", nullptr, "vesk_first/draft"},
        DefaultCase{"Environment", "Default vesk_first\n", "vesk_second", "vesk_second"}),
    [](const ::testing::TestParamInfo<DefaultCase>& param) {
        // Each case's name becomes the test's suffix, so it must be a valid identifier.
        return std::string(param.param.name);
    });

TEST(PrintersWithoutServer, AnswerEmpty) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path());
    ScopedEnv rootEnv("CUPS_SERVERROOT", home.Path());
    // Connections to a port that nothing listens on fail, so both calls must give empty answers.
    ScopedEnv server("CUPS_SERVER", "127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_EQ(OnFreshThread(EnumPrinters), std::vector<std::string>{});
    EXPECT_EQ(OnFreshThread(DPGetDefaultPrinter), "");
}

// A server that takes connections and never answers (a listening socket
// nobody accepts on): each read gives up within its limit, and at once on a
// stop request, instead of hanging the macro.
class SilentServer : public ::testing::Test {
  protected:
    void SetUp() override {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // m_socket was already made by its member initializer; binding it to port 0 takes a free
        // loopback port.
        ASSERT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(listen(m_socket, 16), 0);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        // CUPS_SERVER can only be set once the port is known, hence the optional.
        m_server.emplace("CUPS_SERVER", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    }
    void TearDown() override {
        // Clears any stop request a test left behind so that later tests run normally.
        platform::ClearStopRequest();
        close(m_socket);
    }

    int m_socket = socket(AF_INET, SOCK_STREAM, 0);
    TempDir m_home;
    ScopedEnv m_homeEnv{"HOME", m_home.Path()};
    ScopedEnv m_rootEnv{"CUPS_SERVERROOT", m_home.Path()};
    std::optional<ScopedEnv> m_server;
};

TEST_F(SilentServer, ReadsGiveUp) {
    std::string error;
    EXPECT_FALSE(OnFreshThread([&] {
        PrinterState state;
        return ReadPrinterState("vesk_first", state, error);
    }));
    // The read must give up with a reason rather than hang.
    EXPECT_FALSE(error.empty());
}

TEST_F(SilentServer, StopRequestEndsTheWait) {
    // The stop is requested before any call, so each call must return without filling its output;
    // jobs staying -1 shows this.
    platform::RequestStop();
    EXPECT_EQ(OnFreshThread(EnumPrinters), std::vector<std::string>{});
    int jobs = -1;
    std::string error;
    EXPECT_FALSE(OnFreshThread([&] { return CountPrinterJobs("vesk_first", jobs, error); }));
    EXPECT_EQ(jobs, -1);
}
