// tidewatch controlled from the shell with clients nobody here wrote: nc,
// socat and telnet for the control protocol, nc and finger for the finger
// service; and the switches that start them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>

#include "control_daemon_fixture.h"
#include "platform/sockets.h"

namespace controltest {
namespace {

using tidewatchtest::CountOf;
using tidewatchtest::Eventually;

using TidewatchControl = ControlledTidewatch;

// nc sends LIST before the log-on to get the 530, then logs on with a lower-case list, stops and
// quits; socat later starts the schedule again.
TEST_F(TidewatchControl, NcStopsAndSocatStartsTheSchedule) {
    SetPassword();
    const std::string ticks = AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    const std::string port = std::to_string(m_controlPort);

    // The password is passed as an argument to printf's %s, not placed in the format, so any '%'
    // or '\' in it is printed literally.
    const std::string nc =
        RunScript("printf 'LIST\\r\\nPASSWORD %s\\r\\nlist\\r\\nSTOP\\r\\nQUIT\\r\\n' '" +
                  std::string(kPassword) + "' | nc 127.0.0.1 " + port);
    // Each expected line includes "\r\n", which checks that replies end in CR LF. The greeting
    // comes before any command.
    for (const char* expected :
         {"250 Quorvane Scheduler Service Version 1.0 Build 1 ready\r\n",
          "530 Log on first: PASSWORD <password>\r\n", "250    1 Tick\r\n", "250 Done\r\n",
          "250 Scheduler stopped\r\n", "250 Logging off\r\n"})
        EXPECT_NE(nc.find(expected), std::string::npos) << expected << " in:\n" << nc;
    EXPECT_NE(Finger("status").find("Scheduler stopped."), std::string::npos);

    // Stopped: a tick may still land from the run under way, then none.
    const std::string socat =
        RunScript("printf 'PASSWORD %s\\nSTART\\nQUIT\\n' '" + std::string(kPassword) +
                  "' | socat -t 30 - TCP:127.0.0.1:" + port);
    // socat sent bare "\n" line ends, so the server accepts LF alone as a line end.
    EXPECT_NE(socat.find("250 Scheduler started\r\n"), std::string::npos) << socat;
    EXPECT_NE(Finger("STATUS").find("Scheduler running."), std::string::npos);
    const int ticked = CountOf(testsupport::ReadFile(ticks), "tick");
    // More than one new tick is required, since one may come from a run already under way when
    // STOP arrived.
    EXPECT_TRUE(
        Eventually([&] { return CountOf(testsupport::ReadFile(ticks), "tick") > ticked + 1; }));
    // The daemon's output names the STOP command.
    EXPECT_TRUE(Says(m_output, "STOP"));  // who changed what is logged
}

// inetutils telnet negotiates in character mode (set in its .telnetrc):
// the server refuses and the commands still work.
TEST_F(TidewatchControl, TelnetNegotiationDoesNotGetInTheWay) {
    SetPassword();
    AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    // HOME points telnet at a .telnetrc of the test's own; the trace file records its option
    // negotiation.
    const std::string home = m_dir.File("telnet-home");
    const std::string trace = m_dir.File("telnet-trace");
    // The .telnetrc's host line applies the indented commands when connecting to 127.0.0.1. The
    // coprocess's input is copied to descriptor 3 for printf, and cat reads telnet's output until
    // the server closes after QUIT.
    const std::string said =
        RunScript("mkdir -p '" + home +
                  "'\n"
                  "printf '127.0.0.1\\n  toggle options\\n  mode character\\n' > '" +
                  home +
                  "/.telnetrc'\n"
                  "coproc TN { HOME='" +
                  home + "' telnet -n '" + trace + "' 127.0.0.1 " + std::to_string(m_controlPort) +
                  " 2>&1; }\n"
                  "exec 3>&${TN[1]}\n"
                  "printf 'NOOP\\nPASSWORD %s\\nLIST\\nQUIT\\n' '" +
                  kPassword +
                  "' >&3\n"
                  "cat <&${TN[0]}\n");
    EXPECT_NE(said.find("250 Ok"), std::string::npos) << said;
    EXPECT_NE(said.find("250    1 Tick"), std::string::npos) << said;
    EXPECT_NE(said.find("250 Logging off"), std::string::npos) << said;
    const std::string negotiated = testsupport::ReadFile(trace);
    // telnet sent a DO request and received WONT: the server refused.
    EXPECT_NE(negotiated.find("SENT DO"), std::string::npos) << negotiated;
    EXPECT_NE(negotiated.find("RCVD WONT"), std::string::npos) << negotiated;
}

TEST_F(TidewatchControl, FingerAnswersOverLoopback) {
    AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    struct Case {
        const char* request;
        std::vector<std::string> expected;
    };
    // Requests are matched in any case; "/W" before a request gives the same task lines.
    const Case cases[] = {
        {"", {"Quorvane Scheduler\r\n"}},
        {"status", {"Scheduler status.\r\n", "Scheduler running.\r\n"}},
        {"TASKS", {"Scheduler tasks\n", "ID   Description\r\n", "   1 Tick\r\n"}},
        {"/W tasks", {"   1 Tick\r\n"}},
    };
    for (const Case& c : cases) {
        const std::string answer = Finger(c.request);
        for (const std::string& expected : c.expected)
            EXPECT_NE(answer.find(expected), std::string::npos) << c.request << ":\n" << answer;
    }
    // An unknown request gets an empty answer.
    EXPECT_EQ(Finger("who"), "");
}

// Without a password set, the daemon says so and nothing but the harmless
// commands work.
TEST_F(TidewatchControl, WithoutAPasswordNothingIsControlled) {
    // SetPassword is not called, so the daemon starts with no control password.
    AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    EXPECT_NE(testsupport::ReadFile(m_output).find("no control password is set"),
              std::string::npos);
    // Both an empty password and the old clients' word are refused; STOP then still needs a
    // log-on.
    const std::string said = RunScript(
        "printf 'PASSWORD \\r\\nPASSWORD KWRZ\\r\\nSTOP\\r\\nQUIT\\r\\n' | nc 127.0.0.1 " +
        std::to_string(m_controlPort));
    EXPECT_EQ(CountOf(said, "502 Validation failed.  Wrong Password"), 2) << said;
    EXPECT_NE(said.find("530 Log on first"), std::string::npos) << said;
    // The refused STOP left the schedule running.
    EXPECT_NE(Finger("status").find("Scheduler running."), std::string::npos);
}

// A reload serves the new schedule on the ports bound at the start.
TEST_F(TidewatchControl, AReloadKeepsThePortsAndServesTheNewSchedule) {
    SetPassword();
    AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    // The task is added to the schedule file while the daemon runs; it is served only after the
    // SIGHUP reload.
    ASSERT_EQ(Run({m_schedulePath, "--add", "--daily", "09:00", "--run", "true", "--description",
                   "Added later"})
                  .code,
              0);
    ::kill(m_daemon, SIGHUP);
    ASSERT_TRUE(Says(m_output, "Reloaded"));
    const std::string said =
        RunScript("printf 'PASSWORD %s\\r\\nLIST\\r\\nQUIT\\r\\n' '" + std::string(kPassword) +
                  "' | nc 127.0.0.1 " + std::to_string(m_controlPort));
    // The added task gets ID 2 after the ticking task, on the same control port as before.
    EXPECT_NE(said.find("250    2 Added later"), std::string::npos) << said;
    EXPECT_NE(Finger("tasks").find("   2 Added later"), std::string::npos);
}

TEST_F(TidewatchControl, ABusyControlPortStopsTheDaemon) {
    Save(m_schedulePath);
    int error = 0;
    // The test holds this port itself, so the daemon's own bind must fail.
    int taken = platform::ListenTcp("127.0.0.1", 0, 1, error);
    ASSERT_GE(taken, 0);
    const Outcome outcome =
        Run({"--control=127.0.0.1:" + std::to_string(platform::LocalPort(taken)), m_schedulePath});
    // The port is released only after Run has returned.
    platform::CloseSocket(taken);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.output.find("cannot listen on 127.0.0.1:"), std::string::npos)
        << outcome.output;
}

TEST_F(TidewatchControl, SwitchesThatMeanNothingAreRefused) {
    // Each switch is malformed, takes a value it lacks, or is combined with one it does not fit;
    // each must end with exit code 2 and the usage text.
    const std::vector<std::vector<std::string>> commands = {
        {"--control=1.2.3:5", "x.tdw"},         {"--control=127.0.0.1:70000", "x.tdw"},
        {"--control=localhost:19111", "x.tdw"}, {"--finger=:79x", "x.tdw"},
        {"--list", "--control", "x.tdw"},       {"--set-control-password", "x.tdw"},
        {"--finger", "--export", "x.tdw"},
    };
    for (const auto& args : commands) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.code, 2) << args[0] << " " << args[1];
        EXPECT_NE(outcome.output.find("usage:"), std::string::npos) << outcome.output;
    }
}

TEST_F(TidewatchControl, PasswordsThatCannotBeStoredAreRefused) {
    const std::string tidewatch = TIDEWATCH_PATH;
    // The input "\\n" reaches printf as backslash-n, which it turns into a newline: an empty line.
    // 40 'p' characters exceed what can be stored.
    for (const std::string& input : {std::string(""), std::string("\\n"), std::string(40, 'p')}) {
        // The echo prints the exit status of the password command, which the checks below read.
        const std::string said = RunScript("printf '" + input + "' | '" + tidewatch +
                                           "' --set-control-password; echo \"exit $?\"");
        EXPECT_NE(said.find("exit 2"), std::string::npos) << input << ": " << said;
        EXPECT_NE(said.find("not stored"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace controltest
