// Session, power, lock and service commands against logind and systemd
// stand-ins on a private system bus.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "ov_process.h"
#include "platform/stop_request.h"
#include "support/isolated_settings.h"
#include "support/system_bus_mock.h"

namespace {

using testsupport::ReadFile;
using testsupport::SystemBusMock;

// Counts newline characters only, so text whose last line has no newline counts one short; the bus
// mock's call record holds one line per call, so "0\n0\n" means two calls.
int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

class SessionCommands : public ::testing::Test {
  protected:
    // One mock bus serves the whole suite and is created once, so the call records it keeps can
    // already hold calls made by earlier tests.
    static void SetUpTestSuite() { s_bus = std::make_unique<SystemBusMock>(); }
    static void TearDownTestSuite() { s_bus.reset(); }

    void SetUp() override {
        // If the private bus failed to start, each test stops here with this message instead of
        // running commands against no bus.
        ASSERT_FALSE(s_bus->Address().empty()) << "the private system bus did not start";
        // The System ErrorLog setting names the file that ErrorLog() reads; the engine's own error
        // file is kept apart in engine-error.log.
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        COVEngine::SetErrorFile(m_settings.Dir().File("engine-error.log"));
    }

    int Run(const std::string& line) { return m_macro.Execute(line); }
    std::string ErrorLog() const { return ReadFile(m_settings.Dir().File("error.log")); }

    static std::unique_ptr<SystemBusMock> s_bus;
    testsupport::IsolatedSettings m_settings;
    CMacro m_macro{std::vector<std::string>{}};
};

std::unique_ptr<SystemBusMock> SessionCommands::s_bus;

// Each command, the logind object and method it must reach, and the
// arguments it must pass: nothing else ends the session or the machine.
TEST_F(SessionCommands, EachCommandAsksLogindForItsOperation) {
    struct Case {
        const char* line;
        const char* path;
        const char* method;
        const char* arguments;
    };
    const std::vector<Case> cases = {
        {"PowerOff()", SystemBusMock::kManagerPath, "PowerOff", "0\n"},
        {"ShutdownSystem()", SystemBusMock::kManagerPath, "PowerOff", "0\n"},
        {"RebootSystem()", SystemBusMock::kManagerPath, "Reboot", "0\n"},
        {"Logout()", SystemBusMock::kSessionPath, "Terminate", "\n"},
        {"LockWorkstation()", SystemBusMock::kSessionPath, "Lock", "\n"},
    };
    for (const Case& c : cases) {
        // Records are compared before and after because earlier cases and tests leave calls
        // behind: PowerOff() records "0\n", then ShutdownSystem() reaches the same method and the
        // record becomes "0\n0\n", so the count goes from 1 to 2 and the new part after
        // before.size() is "0\n".
        const std::string before = s_bus->Calls(c.path, c.method);
        EXPECT_EQ(Run(c.line), 1) << c.line;
        EXPECT_TRUE(m_macro.IsOk()) << c.line;
        const std::string after = s_bus->Calls(c.path, c.method);
        EXPECT_EQ(CountLines(after), CountLines(before) + 1) << c.line;
        EXPECT_EQ(after.substr(before.size()), c.arguments) << c.line;
    }
    EXPECT_EQ(ErrorLog(), "");
}

// A refusal answers FALSE, goes on, and leaves its line with the errno of
// "access denied" in the error log.
TEST_F(SessionCommands, RefusalsAreLoggedAndAnswerFalse) {
    struct Case {
        const char* line;
        const char* path;
        const char* interface;
        const char* method;
        const char* signature;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"PowerOff()", SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface, "PowerOff",
         "b", "Error during poweroff: 0x0000000D"},
        {"ShutdownSystem()", SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface,
         "PowerOff", "b", "Error shutting down: 0x0000000D"},
        {"RebootSystem()", SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface, "Reboot",
         "b", "Error rebooting: 0x0000000D"},
        {"Logout()", SystemBusMock::kSessionPath, SystemBusMock::kSessionInterface, "Terminate", "",
         "Error logging out: 0x0000000D"},
        {"LockWorkstation()", SystemBusMock::kSessionPath, SystemBusMock::kSessionInterface, "Lock",
         "", "Error locking the workstation: 0x0000000D"},
    };
    for (const Case& c : cases) {
        // The mock is told to refuse this method with this interface and signature; "b" marks the
        // one boolean argument the manager methods take, while the session methods take none.
        ASSERT_TRUE(s_bus->Refuse(c.path, c.interface, c.method, c.signature)) << c.line;
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(m_macro.IsOk()) << c.line;
        const std::string log = ErrorLog();
        // 0x0000000D is 13, the errno the log shows for "access denied", next to the bus error
        // name.
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.line << "\n" << log;
        EXPECT_NE(log.find("AccessDenied"), std::string::npos) << c.line;
    }
}

// A process outside any session (a daemon) logs its user off, and locks
// the session the environment names, or none.
TEST_F(SessionCommands, OutsideASessionTheUserOrTheNamedSessionIsMeant) {
    // The mock no longer knows a session for the caller, so Logout() must fall back to
    // TerminateUser with the numeric user id.
    ASSERT_TRUE(s_bus->ForgetSessions());
    EXPECT_EQ(Run("Logout()"), 1);
    EXPECT_EQ(s_bus->Calls(SystemBusMock::kManagerPath, "TerminateUser"),
              std::to_string(getuid()) + "\n");
    EXPECT_EQ(s_bus->Calls(SystemBusMock::kSessionPath, "Terminate"), "");
    {
        // The variable holds only inside this block; LockWorkstation() then locks that session
        // through the manager's LockSession.
        testsupport::ScopedEnv named("XDG_SESSION_ID", "vesk1");
        EXPECT_EQ(Run("LockWorkstation()"), 1);
        EXPECT_EQ(s_bus->Calls(SystemBusMock::kManagerPath, "LockSession"), "vesk1\n");
    }
    // Unset again so the variable is absent even if the test environment had set it; with no
    // session known and none named, the lock answers 0 and logs an error.
    unsetenv("XDG_SESSION_ID");
    EXPECT_EQ(Run("LockWorkstation()"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("Error locking the workstation: 0x00000003"), std::string::npos)
        << ErrorLog();
}

TEST_F(SessionCommands, WithoutABusSessionCommandsFailClearly) {
    // Points the system bus at a socket path in the isolated directory where nothing listens, so
    // connecting fails.
    testsupport::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS",
                                 "unix:path=" + m_settings.Dir().File("no-bus"));
    EXPECT_EQ(Run("PowerOff()"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("Error during poweroff: 0x"), std::string::npos);
    EXPECT_NE(ErrorLog().find("cannot connect to the system bus"), std::string::npos);
    EXPECT_EQ(Run("LockWorkstation()"), 0);
    // Without a bus, LockWorkstation() also leaves kMacroErrorUnsupported as the macro's last
    // error.
    EXPECT_EQ(m_macro.GetLastError(), kMacroErrorUnsupported);
}

// A stop request ends the command at once, before anything is asked.
TEST_F(SessionCommands, StopRequestEndsTheWait) {
    // The stop is requested before the line runs and cleared right after, so it cannot leak into
    // later tests; the empty Reboot record shows nothing was asked.
    platform::RequestStop();
    const int result = Run("RebootSystem()");
    platform::ClearStopRequest();
    EXPECT_EQ(result, 0);
    EXPECT_NE(ErrorLog().find("stopped"), std::string::npos) << ErrorLog();
    EXPECT_EQ(s_bus->Calls(SystemBusMock::kManagerPath, "Reboot"), "");
}

// A bus that takes the connection and never answers.
class SilentBus {
  public:
    explicit SilentBus(const std::string& path) : m_path(path) {
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        // True only if the socket opened, the path fits sun_path, and bind and listen both
        // succeeded; the test asserts it before use.
        m_listening =
            m_listener >= 0 && path.size() < sizeof address.sun_path &&
            bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_listener, 1) == 0;
    }
    // A descriptor of -1 was never opened and is not closed.
    ~SilentBus() {
        if (m_taken >= 0) close(m_taken);
        if (m_listener >= 0) close(m_listener);
    }
    // Copying is deleted so no two objects close the same descriptors.
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool Listening() const { return m_listening; }
    std::string Address() const { return "unix:path=" + m_path; }
    // Waits (at most kAcceptLimitMs) for the connection and keeps it open.
    void TakeConnection() {
        constexpr int kAcceptLimitMs = 30000;
        pollfd ready{m_listener, POLLIN, 0};
        // If nobody connects within 30 s, m_taken stays -1 and the thread simply returns; an
        // accepted socket is kept open and never read or written, so the client waits for a
        // handshake that never comes.
        if (poll(&ready, 1, kAcceptLimitMs) == 1) m_taken = accept(m_listener, nullptr, nullptr);
    }

  private:
    std::string m_path;
    int m_listener = -1;
    int m_taken = -1;
    bool m_listening = false;
};

// The command ends on the stop request made once the connection is taken,
// and without one at its own limit, never at sd-bus's longer handshake limit.
TEST_F(SessionCommands, ASilentBusEndsTheCommand) {
    // The first pass requests a stop once the connection is taken; the second has no stop, so the
    // command must give up at its own limit. Each pass binds its own file name, since a socket
    // file left by the first pass would make a second bind fail.
    for (const bool stop : {true, false}) {
        SilentBus bus(m_settings.Dir().File(stop ? "silent-stop" : "silent-wait"));
        ASSERT_TRUE(bus.Listening());
        std::thread server([&] {
            bus.TakeConnection();
            if (stop) platform::RequestStop();
        });
        testsupport::ScopedEnv silent("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
        const int result = Run("RebootSystem()");
        // Joined before clearing, so a stop request made by the thread cannot arrive after the
        // clear.
        server.join();
        platform::ClearStopRequest();
        EXPECT_EQ(result, 0);
        const std::string expected = stop ? "stopped" : "did not answer in time";
        EXPECT_NE(ErrorLog().find(expected), std::string::npos) << ErrorLog();
    }
}

TEST_F(SessionCommands, IsServiceRunningAsksSystemdForTheUnit) {
    struct Case {
        const char* line;
        int result;
        bool logged;
    };
    // An empty host, "." and localhost all mean this machine, and the ".service" suffix is
    // optional; a stopped or never-loaded unit answers 0 without a log line, while a name with a
    // blank or an empty name answers 0 and logs.
    const std::vector<Case> cases = {
        {"IsServiceRunning(,vesk-running)", 1, false},
        {"IsServiceRunning(.,vesk-running.service)", 1, false},
        {"IsServiceRunning(localhost,vesk-stopped)", 0, false},
        {"IsServiceRunning(,never-loaded)", 0, false},
        {"IsServiceRunning(,\"vesk running\")", 0, true},
        {"IsServiceRunning(,\"\")", 0, true},
    };
    for (const Case& c : cases) {
        const std::string before = ErrorLog();
        EXPECT_EQ(Run(c.line), c.result) << c.line;
        EXPECT_TRUE(m_macro.IsOk()) << c.line;
        // Whether a line was logged is judged by comparing the whole log before and after each
        // case.
        EXPECT_EQ(ErrorLog() != before, c.logged) << c.line << "\n" << ErrorLog();
    }
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates it; this machine's own name also counts as local.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(Run(std::string("IsServiceRunning(") + host + ",vesk-running)"), 1);
}

TEST_F(SessionCommands, IsServiceRunningOnAnotherComputerIsUnsupported) {
    EXPECT_EQ(Run("IsServiceRunning(elsewhere.example,vesk-running)"), 0);
    EXPECT_EQ(m_macro.GetLastError(), kMacroErrorUnsupported);
}

}  // namespace

namespace {

// The real program: a macro asks systemd, logs off through logind, and a
// user switch holds only while the macro says so.
TEST(SessionCommandsInOv, MacroRunsAgainstThePrivateBus) {
    // A bus of its own, separate from the suite's, so the Terminate record starts empty and the
    // check can expect exactly one call.
    SystemBusMock bus;
    ASSERT_FALSE(bus.Address().empty());
    testsupport::OvProcess ov;
    const std::string macro = ov.Macro(
        "If(IsServiceRunning(,vesk-stopped),SetExitCode(9))\n"
        "If(IsServiceRunning(,vesk-running),SetExitCode(7))\n"
        "Logout()\n");
    // vesk-stopped is not running, so exit code 9 is never set; vesk-running sets 7, and Logout()
    // must not replace that code as the process ends.
    EXPECT_EQ(testsupport::OvProcess::WaitWithin(ov.Start(macro)), 7) << ov.StandardError();
    EXPECT_EQ(bus.Calls(SystemBusMock::kSessionPath, "Terminate"), "\n");
}

}  // namespace
