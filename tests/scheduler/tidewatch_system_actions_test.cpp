// tidewatch running tasks made of the system, service, event-log and script
// actions for real: logind and systemd stand-ins on a private system bus,
// and a syslog socket of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/service_state.h"
#include "scheduler/actions/nt_event_log.h"
#include "scheduler/actions/script_action.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/actions/system_operation_action.h"
#include "support/syslog_socket.h"
#include "support/system_bus_mock.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::SyslogSocket;
using testsupport::SystemBusMock;

// Provides a private system bus, a syslog socket in the test directory, and the
// ORVANDEL_SYSLOG_SOCKET variable naming that socket, for tasks run through /run:.
class TidewatchActions : public Tidewatch {
  protected:
    // Adds one task holding the given actions, with a one-time trigger in 2030 so that only /run:
    // starts it and with %HOST% translated to backup-7. Returns the new task's ID.
    int AddActions(const std::string& description,
                   const std::vector<std::unique_ptr<CBaseAction>>& actions) {
        CTask task;
        task.SetDescription(description);
        const COnce trigger = OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0));
        task.SetTrigger(&trigger);
        task.SetTranslationString("%HOST%", "backup-7");
        for (const auto& action : actions) task.AddAction(*action);
        return m_schedule.AddTask(task);
    }

    SystemBusMock m_bus;
    // Members are built in declaration order, after the base class's m_dir. The path must
    // therefore come before the socket bound to it and before the variable naming it.
    std::string m_socketPath = m_dir.File("log");
    SyslogSocket m_syslog{m_socketPath};
    // The variable is held for the fixture's life, so it is set before any run starts.
    testsupport::ScopedEnv m_chosen{"ORVANDEL_SYSLOG_SOCKET", m_socketPath};
};

// Builds an event-log action with source Tidewatch and severity 4. The test reads its text back
// from the syslog socket.
std::unique_ptr<CBaseAction> Event(const std::string& text) {
    auto event = std::make_unique<CNTEventLog>();
    event->SetSource("Tidewatch");
    event->SetSeverity(4);
    event->SetLogString(text);
    return event;
}

// Builds a service action that starts `name`. An empty `machine` acts on this computer, while a
// named one fails, as the second test expects.
std::unique_ptr<CBaseAction> Service(const std::string& name, const std::string& machine) {
    auto service = std::make_unique<CServiceOperation>();
    service->SetServiceName(name);
    service->SetMachineName(machine);
    service->SetOperation(CServiceOperation::kStart);
    return service;
}

// Every action of the task does its work in order, with the task's
// translations, and the run succeeds.
TEST_F(TidewatchActions, ATaskOfSystemActionsRunsToTheEnd) {
    ASSERT_FALSE(m_bus.Address().empty());
    ASSERT_TRUE(m_syslog.Bound());
    std::vector<std::unique_ptr<CBaseAction>> actions;
    actions.push_back(Event("starting on %HOST%"));
    // The script action is added with no settings; the run must pass through it and still succeed.
    actions.push_back(std::make_unique<CScriptAction>());
    actions.push_back(Service("vesk-stopped", ""));
    auto reboot = std::make_unique<CSystemOperation>();
    // The test expects action type 2 to reach the bus mock as one Reboot call.
    reboot->SetActionType(2);
    actions.push_back(std::move(reboot));
    actions.push_back(Event("done"));
    const int id = AddActions("System work", actions);
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // The first message received must be the opening event, with %HOST% already translated.
    const std::optional<std::string> first = m_syslog.Receive();
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("starting on backup-7"), std::string::npos) << *first;
    EXPECT_TRUE(QueryServiceState("vesk-stopped").running);
    EXPECT_EQ(m_bus.Calls(SystemBusMock::kManagerPath, "Reboot"), "0\n");
    // The second message must be the closing event, so none of the actions between them may send
    // anything to this socket.
    const std::optional<std::string> last = m_syslog.Receive();
    ASSERT_TRUE(last);
    EXPECT_NE(last->find("done"), std::string::npos) << *last;
}

// A service of another computer fails; the run's exit code is the
// action's result (the system's "not supported") and says which action.
TEST_F(TidewatchActions, AFailedActionGivesTheRunItsResult) {
    ASSERT_FALSE(m_bus.Address().empty());
    std::vector<std::unique_ptr<CBaseAction>> actions;
    actions.push_back(Service("vesk-stopped", "fileserver"));
    const int id = AddActions("Remote service", actions);
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    // The exit code is the failed action's own result, not one fixed failure code.
    constexpr int kNotSupported = 50;
    EXPECT_EQ(outcome.code, kNotSupported) << outcome.output;
    EXPECT_NE(outcome.output.find("action 1 (Service Operation): Error"), std::string::npos)
        << outcome.output;
    // The refused remote action leaves the local service of the same name as it was.
    EXPECT_FALSE(QueryServiceState("vesk-stopped").running);
    // The message may go to the output or to the error log, so both are searched together.
    const std::string errors = testsupport::FileExists(m_dir.File("error.log"))
                                   ? testsupport::ReadFile(m_dir.File("error.log"))
                                   : "";
    EXPECT_NE((outcome.output + errors)
                  .find("Error running service opertion. Error: services of another computer "
                        "(fileserver)"),
              std::string::npos)
        << outcome.output << errors;
}

}  // namespace
}  // namespace tidewatchtest
