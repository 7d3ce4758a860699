// The system and service actions against logind and systemd stand-ins on a
// private system bus: never the machine's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/service_state.h"
#include "common/system_bus.h"
#include "platform/stop_request.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/actions/system_operation_action.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/system_bus_mock.h"

namespace {

using testsupport::SystemBusMock;

// One unit is named with its .service suffix and the other without. In the freeze test,
// "vesk-running" reaches systemd as vesk-running.service.
constexpr const char* kRunningUnit = "vesk-running.service";
constexpr const char* kStoppedUnit = "vesk-stopped";

class SystemActions : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty address means the private system bus never started, and every test here needs
        // that bus.
        ASSERT_FALSE(m_bus.Address().empty()) << "the private system bus did not start";
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
    }
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    // These builders set only the fields the tests vary and leave every other field at its
    // default.
    static CSystemOperation System(int type, int force) {
        CSystemOperation action;
        action.SetActionType(type);
        action.SetForce(force);
        return action;
    }
    static CServiceOperation Service(const std::string& name, int operation) {
        CServiceOperation action;
        action.SetServiceName(name);
        action.SetOperation(operation);
        return action;
    }

    testsupport::IsolatedSettings m_settings;
    SystemBusMock m_bus;
};

// Each type reaches logind's method for it, once, not interactively.
TEST_F(SystemActions, EachOperationAsksLogind) {
    struct Case {
        int type;
        int force;
        const char* path;
        const char* method;
        const char* arguments;
    };
    // As the table shows, type 3 and type 5 both reach PowerOff, and type 4 reaches the session
    // object rather than the manager.
    const Case cases[] = {
        {2, 0, SystemBusMock::kManagerPath, "Reboot", "0\n"},
        {3, 1, SystemBusMock::kManagerPath, "PowerOff", "0\n"},
        {5, 0, SystemBusMock::kManagerPath, "PowerOff", "0\n"},
        {4, 0, SystemBusMock::kSessionPath, "Terminate", "\n"},
    };
    for (const Case& c : cases) {
        // Calls holds the record of every call so far for that path and method. Comparing it with
        // before plus one case's arguments checks that exactly one call was added per run.
        const std::string before = m_bus.Calls(c.path, c.method);
        CSystemOperation action = System(c.type, c.force);
        EXPECT_EQ(action.GetLastResult(), CBaseAction::kNotRun);
        action.Run();
        EXPECT_EQ(action.GetLastResult(), 0u) << c.method;
        EXPECT_EQ(action.GetLastResultAsString(), "Success") << c.method;
        EXPECT_EQ(m_bus.Calls(c.path, c.method), before + c.arguments) << c.method;
    }
    // Successful operations write nothing to the error log.
    EXPECT_EQ(ErrorLog(), "");
}

// Without Force a reboot logind would not grant is not asked for; with
// Force it is. A refused request is an error with its reason logged.
TEST_F(SystemActions, ForceAsksEvenWhenLogindWouldRefuse) {
    ASSERT_TRUE(m_bus.Refuse(SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface,
                             "CanReboot", ""));
    CSystemOperation polite = System(2, 0);
    polite.Run();
    EXPECT_NE(polite.GetLastResult(), 0u);
    EXPECT_EQ(polite.GetLastResultAsString(), "Error");
    // The empty record shows that Reboot was never called after CanReboot refused.
    EXPECT_EQ(m_bus.Calls(SystemBusMock::kManagerPath, "Reboot"), "");
    EXPECT_NE(ErrorLog().find("Error during system operation"), std::string::npos) << ErrorLog();

    CSystemOperation forced = System(2, 1);
    forced.Run();
    // With force 1 the refused CanReboot does not stop the request, and Reboot is called once.
    EXPECT_EQ(forced.GetLastResult(), 0u);
    EXPECT_EQ(m_bus.Calls(SystemBusMock::kManagerPath, "Reboot"), "0\n");

    // Now PowerOff itself is refused, so force cannot help. The logged error carries the bus
    // error's name.
    ASSERT_TRUE(m_bus.Refuse(SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface,
                             "PowerOff", "b"));
    CSystemOperation refused = System(5, 1);
    refused.Run();
    EXPECT_NE(refused.GetLastResult(), 0u);
    EXPECT_NE(ErrorLog().find("AccessDenied"), std::string::npos) << ErrorLog();
}

// A stop request (or the task's abort) ends the action before logind is asked.
TEST_F(SystemActions, AStoppedTaskAsksNothing) {
    CSystemOperation aborted = System(2, 1);
    aborted.SetAbort(1);
    aborted.Run();
    // The stop request is global. It is cleared right after the one Run it is meant for, so no
    // later action in the process sees it.
    platform::RequestStop();
    CServiceOperation stopped = Service(kStoppedUnit, CServiceOperation::kStart);
    stopped.Run();
    platform::ClearStopRequest();
    EXPECT_NE(aborted.GetLastResult(), 0u);
    EXPECT_NE(stopped.GetLastResult(), 0u);
    EXPECT_EQ(m_bus.Calls(SystemBusMock::kManagerPath, "Reboot"), "");
    // The stopped unit is still not running, which shows that the start never reached systemd.
    EXPECT_FALSE(QueryServiceState(kStoppedUnit).running);
}

// Start and stop change the unit's state as systemd reports it.
TEST_F(SystemActions, ServicesStartAndStop) {
    ASSERT_FALSE(QueryServiceState(kStoppedUnit).running);
    CServiceOperation start = Service(kStoppedUnit, CServiceOperation::kStart);
    start.Run();
    EXPECT_EQ(start.GetLastResult(), 0u) << start.GetProblem();
    EXPECT_EQ(start.GetLastResultAsString(), "Success");
    EXPECT_TRUE(QueryServiceState(kStoppedUnit).running);

    ASSERT_TRUE(QueryServiceState(kRunningUnit).running);
    CServiceOperation stop = Service(kRunningUnit, CServiceOperation::kStop);
    // Naming the local machine as "localhost" still stops the unit and succeeds.
    stop.SetMachineName("localhost");
    stop.Run();
    EXPECT_EQ(stop.GetLastResult(), 0u) << stop.GetProblem();
    EXPECT_FALSE(QueryServiceState(kRunningUnit).running);
    EXPECT_EQ(ErrorLog(), "");
}

// What systemd refuses, or cannot do, is an error with systemd's reason.
TEST_F(SystemActions, ServiceFailuresSayWhy) {
    struct Case {
        std::string service;
        int operation;
        std::string logged;
    };
    // For the missing unit only the "systemd: " prefix is checked, since the rest of the reason is
    // systemd's own text.
    const std::vector<Case> cases = {
        {"vesk-missing", CServiceOperation::kStart, "systemd: "},
        {kRunningUnit, CServiceOperation::kPause, "this systemd cannot pause services"},
        {kRunningUnit, CServiceOperation::kContinue, "this systemd cannot continue services"},
    };
    for (const Case& c : cases) {
        CServiceOperation action = Service(c.service, c.operation);
        action.Run();
        EXPECT_NE(action.GetLastResult(), 0u) << c.logged;
        EXPECT_EQ(action.GetLastResultAsString(), "Error") << c.logged;
        EXPECT_NE(action.GetProblem().find(c.logged), std::string::npos) << action.GetProblem();
        // The whole problem text also appears in the error log.
        EXPECT_NE(ErrorLog().find(action.GetProblem()), std::string::npos) << ErrorLog();
    }
    // The failed pause and continue leave the running unit running.
    EXPECT_TRUE(QueryServiceState(kRunningUnit).running);
}

// Where systemd can freeze and thaw units, pause and continue ask it to,
// for the unit named (the stand-in refuses any other).
TEST_F(SystemActions, PauseAndContinueFreezeAndThawTheUnit) {
    sysbus::SystemBus bus;
    // This target is the bus's control interface on systemd's manager object. Methods added
    // through it become callable on that object.
    const sysbus::BusTarget mock{"org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                 "org.freedesktop.DBus.Mock"};
    // This is the body that AddMethod installs. For any unit other than vesk-running.service it
    // raises an InvalidArgs bus error whose text is 'wrong unit'.
    const std::string onlyTheRunningUnit =
        "if args[0] != 'vesk-running.service': raise dbus.exceptions.DBusException("
        "'wrong unit', name='org.freedesktop.DBus.Error.InvalidArgs')";
    // Both methods take one string and return nothing. Once they exist, the pause and continue
    // that failed in ServiceFailuresSayWhy are expected to succeed.
    for (const char* method : {"FreezeUnit", "ThawUnit"})
        ASSERT_TRUE(bus.Call(mock, "AddMethod",
                             {std::string("org.freedesktop.systemd1.Manager"), std::string(method),
                              std::string("s"), std::string(""), onlyTheRunningUnit})
                        .ok)
            << method;
    for (const int operation : {CServiceOperation::kPause, CServiceOperation::kContinue}) {
        // The name has no suffix here, yet it passes the body's check, so the action must add
        // .service before calling.
        CServiceOperation action = Service("vesk-running", operation);
        action.Run();
        EXPECT_EQ(action.GetLastResult(), 0u) << action.GetProblem();
        CServiceOperation other = Service(kStoppedUnit, operation);
        other.Run();
        EXPECT_NE(other.GetLastResult(), 0u);
        // The bus error's text is passed through into GetProblem.
        EXPECT_NE(other.GetProblem().find("wrong unit"), std::string::npos) << other.GetProblem();
    }
}

TEST_F(SystemActions, WithoutABusBothFailClearly) {
    // The address names a socket file that does not exist. The change lasts only for this test.
    testsupport::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS",
                                 "unix:path=" + m_settings.Dir().File("no-bus"));
    CSystemOperation system = System(3, 1);
    system.Run();
    CServiceOperation service = Service(kStoppedUnit, CServiceOperation::kStart);
    service.Run();
    EXPECT_NE(system.GetLastResult(), 0u);
    EXPECT_NE(service.GetLastResult(), 0u);
    EXPECT_NE(ErrorLog().find("cannot connect to the system bus"), std::string::npos) << ErrorLog();
}

// vesksys, run as a program, asks logind as the action does, and refuses
// command lines that name no operation.
TEST_F(SystemActions, VesksysAsksLogindForItsOperation) {
    const std::string errors = m_settings.Dir().File("vesksys-errors.txt");
    // Each call forks a child whose stderr goes to the errors file. O_TRUNC empties the file every
    // run, so each case reads only its own messages.
    const auto vesksys = [&](const std::vector<std::string>& arguments) {
        const pid_t child = testsupport::ForkChild([&] {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            // The child returns 126 when the redirect fails and 127 when exec fails. Neither
            // matches the 0, 1 or 2 that the cases expect.
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 126;
            // argv[0] is the program path, and execv needs the array to end with a null pointer.
            // The strings stay alive in the child until the exec replaces it.
            std::vector<char*> argv{const_cast<char*>(VESKSYS_PATH)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(VESKSYS_PATH, argv.data());
            return 127;
        });
        return testsupport::WaitChild(child);
    };
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* path;
        const char* method;
        const char* said;
    };
    // The success cases expect an empty message, which find always locates at position 0. Only the
    // bad command lines check stderr text, and each of them must exit with 2.
    const std::vector<Case> cases = {
        {{"2", "0"}, 0, SystemBusMock::kManagerPath, "Reboot", ""},
        {{"5", "1"}, 0, SystemBusMock::kManagerPath, "PowerOff", ""},
        {{"4", "0"}, 0, SystemBusMock::kSessionPath, "Terminate", ""},
        {{"6", "0"}, 2, nullptr, nullptr, "\"6\" is no system operation"},
        {{"2", "yes"}, 2, nullptr, nullptr, "\"yes\" is no force flag"},
        {{"2"}, 2, nullptr, nullptr, "two arguments expected"},
    };
    for (const Case& c : cases) {
        // A before value is taken only for cases that reach the bus.
        const std::string before = c.path ? m_bus.Calls(c.path, c.method) : "";
        EXPECT_EQ(vesksys(c.arguments), c.exitCode) << c.said;
        // This checks only that the record changed, not which arguments were added.
        if (c.path) EXPECT_NE(m_bus.Calls(c.path, c.method), before) << c.method;
        EXPECT_NE(testsupport::ReadFile(errors).find(c.said), std::string::npos)
            << testsupport::ReadFile(errors);
    }
    ASSERT_TRUE(m_bus.Refuse(SystemBusMock::kManagerPath, SystemBusMock::kManagerInterface,
                             "CanReboot", ""));
    // When CanReboot refuses and force is 0, vesksys exits with 1 and names CanReboot in its
    // message.
    EXPECT_EQ(vesksys({"2", "0"}), 1);
    EXPECT_NE(testsupport::ReadFile(errors).find("CanReboot"), std::string::npos)
        << testsupport::ReadFile(errors);
}

}  // namespace
