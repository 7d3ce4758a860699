// tidewatch firing tasks on service state changes (systemd's stand-in on a
// private system bus) and on mail arriving in dovecot's mailbox.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "common/profile.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/triggers/mail_trigger.h"
#include "scheduler/triggers/service_trigger.h"
#include "support/mail_server.h"
#include "support/system_bus_mock.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

const COleDateTimeSpan kEverySecond(0, 0, 0, 1);

bool SetUnitRunning(const std::string& unit, bool running) {
    CServiceOperation operation;
    operation.SetServiceName(unit);
    operation.SetOperation(running ? CServiceOperation::kStart : CServiceOperation::kStop);
    operation.Run();
    return operation.GetLastResult() == 0;
}

std::string Contents(const std::string& path) {
    return testsupport::FileExists(path) ? ReadFile(path) : "";
}

class TidewatchEvents : public Tidewatch {
  protected:
    // A task that appends `word` to the returned file when `trigger` fires.
    std::string AddNotingTask(const std::string& word, CBaseTimedTrigger& trigger) {
        trigger.SetCheckInterval(kEverySecond);
        const std::string file = m_dir.File(word + ".txt");
        AddTask("Note " + word, trigger, {Shell("echo " + word + " >> '" + file + "'")});
        return file;
    }
    pid_t StartDaemon() {
        const std::string path = m_dir.File("main.tdw");
        Save(path);
        m_output = m_dir.File("daemon.txt");
        return StartTidewatch({path}, m_output);
    }
    void EndDaemon(pid_t daemon) {
        ::kill(daemon, SIGTERM);
        EXPECT_EQ(WaitExit(daemon), 0) << Contents(m_output);
    }

    std::string m_output;
};

}  // namespace

// Each change of the unit's state fires the task waiting for it, once.
TEST_F(TidewatchEvents, ServiceStartsAndStopsFireTheirTasks) {
    testsupport::SystemBusMock bus;
    ASSERT_FALSE(bus.Address().empty());
    const std::string unit = "vesk-stopped";
    CServiceTrigger starts;
    starts.SetServiceName(unit);
    CServiceTrigger stops = starts;
    stops.SetOperation(CServiceTrigger::kNotRunning);
    const std::string started = AddNotingTask("started", starts);
    const std::string stopped = AddNotingTask("stopped", stops);
    const pid_t daemon = StartDaemon();

    EXPECT_TRUE(Eventually([&] { return Contents(stopped) == "stopped\n"; })) << Contents(m_output);
    ASSERT_TRUE(SetUnitRunning(unit, true));
    EXPECT_TRUE(Eventually([&] { return Contents(started) == "started\n"; })) << Contents(m_output);
    ASSERT_TRUE(SetUnitRunning(unit, false));
    EXPECT_TRUE(Eventually([&] { return Contents(stopped) == "stopped\nstopped\n"; }))
        << Contents(m_output);
    EndDaemon(daemon);
    EXPECT_EQ(Contents(started), "started\n");
    // Both triggers share one watch, which asked systemd for the unit once.
    EXPECT_EQ(CountOf(bus.SystemdCalls("GetUnit"), unit + ".service"), 1);
}

// Mail waiting when the daemon starts is only noted; a new message fires.
TEST_F(TidewatchEvents, NewMailFiresButMailAlreadyWaitingDoesNot) {
    testsupport::MailServer server{"pop3", ""};
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WriteProfileString("Mail", "CAFile", server.CertificateFile()));
    const auto deliver = [&](const std::string& name) {
        server.Deliver(name, "From: a@example.org\r\nSubject: " + name + "\r\n\r\nbody\r\n");
    };
    deliver("first");
    CMailTrigger mail;
    mail.SetMailServer("127.0.0.1:" + std::to_string(server.Port()));
    mail.SetLogin("mailuser");
    mail.SetPassword("secret");
    const std::string arrived = AddNotingTask("arrived", mail);
    const pid_t daemon = StartDaemon();

    // Two logins: the one that noted the first message and a later check.
    EXPECT_TRUE(Eventually([&] { return CountOf(server.Log(), "Login: user=<mailuser>") >= 2; }))
        << server.Log();
    EXPECT_EQ(Contents(arrived), "");
    deliver("second");
    EXPECT_TRUE(Eventually([&] { return Contents(arrived) == "arrived\n"; })) << Contents(m_output);
    EndDaemon(daemon);
    EXPECT_EQ(Contents(m_output).find("secret"), std::string::npos);
}

}  // namespace tidewatchtest
