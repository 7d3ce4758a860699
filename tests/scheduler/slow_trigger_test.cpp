// The service and mail triggers on the real facilities (systemd stand-in on
// a private system bus, dovecot on loopback), their stored form, and their
// checks running beside the caller rather than holding it up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "common/unit_watch.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/archive/archive.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/mail_trigger.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "scheduler/triggers/service_trigger.h"
#include "support/eventually.h"
#include "support/isolated_settings.h"
#include "support/mail_server.h"
#include "support/system_bus_mock.h"
#include "support/temp_dir.h"
#include "test_clocks.h"

namespace {

constexpr const char* kRunningUnit = "vesk-running.service";
constexpr const char* kStoppedUnit = "vesk-stopped";
constexpr int kMaxVisits = 3000;
constexpr auto kVisitPause = std::chrono::milliseconds(20);

class ErrorLogged {
  public:
    ErrorLogged() { WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")); }
    std::string Text() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }

  private:
    testsupport::IsolatedSettings m_settings;
};

// Visits the trigger as the scheduler's loop does until its check has
// answered; true when that answer fired.
template <typename Trigger>
bool VisitUntilAnswered(Trigger& trigger) {
    bool fired = trigger.IsTriggered();
    for (int i = 0; i < kMaxVisits && trigger.IsCheckRunning(); ++i) {
        std::this_thread::sleep_for(kVisitPause);
        fired = trigger.IsTriggered();
    }
    EXPECT_FALSE(trigger.IsCheckRunning()) << "the check never answered";
    return fired;
}

bool SetUnitRunning(const std::string& unit, bool running) {
    CServiceOperation operation;
    operation.SetServiceName(unit);
    operation.SetOperation(running ? CServiceOperation::kStart : CServiceOperation::kStop);
    operation.Run();
    // The next check sees the change once its signal reached the watch.
    const std::string name = unit.find('.') == std::string::npos ? unit + ".service" : unit;
    for (int i = 0; i < kMaxVisits && sysbus::UnitWatch::Shared().Look(name).running != running;
         ++i)
        std::this_thread::sleep_for(kVisitPause);
    return operation.GetLastResult() == 0;
}

template <typename Trigger>
std::unique_ptr<Trigger> RoundTrip(const Trigger& trigger, std::string& bytes) {
    CScheduler scheduler;
    CTask task;
    task.SetTrigger(&trigger);
    scheduler.AddTask(task);
    bytes = WriteArchiveObject(scheduler);
    std::string error;
    std::unique_ptr<CObject> read = ReadArchiveObject(bytes, CScheduler::classCScheduler, error);
    EXPECT_EQ(error, "");
    if (!read) return nullptr;
    auto* loaded = static_cast<CScheduler*>(read.get());
    const CBaseTrigger* copy =
        loaded->GetTasks().empty() ? nullptr : loaded->GetTasks().begin()->second->GetTrigger();
    const auto* typed = dynamic_cast<const Trigger*>(copy);
    return typed ? std::make_unique<Trigger>(*typed) : nullptr;
}

}  // namespace

TEST(SlowTriggerStorage, ServiceAndMailTriggersRoundTrip) {
    testsupport::IsolatedSettings settings;
    CServiceTrigger service;
    service.SetServiceName("cups");
    service.SetMachineName("printhost");
    service.SetOperation(CServiceTrigger::kNotRunning);
    service.SetServiceDisplayName("Printing");
    std::string bytes;
    const auto readService = RoundTrip(service, bytes);
    ASSERT_NE(readService, nullptr);
    EXPECT_EQ(readService->GetServiceName(), "cups");
    EXPECT_EQ(readService->GetMachineName(), "printhost");
    EXPECT_EQ(readService->GetOperation(), CServiceTrigger::kNotRunning);
    EXPECT_EQ(readService->GetServiceDisplayName(), "Printing");
    EXPECT_EQ(readService->GetFrequencyAsString(), "Service");

    CMailTrigger mail;
    mail.SetMailServer("127.0.0.1:110");
    mail.SetLogin("mailuser");
    mail.SetPassword("s3cret-word");
    const auto readMail = RoundTrip(mail, bytes);
    ASSERT_NE(readMail, nullptr);
    EXPECT_EQ(readMail->GetMailServer(), "127.0.0.1:110");
    EXPECT_EQ(readMail->GetLogin(), "mailuser");
    EXPECT_EQ(readMail->GetPassword(), "s3cret-word");
    // The archive keeps the password as entered.
    EXPECT_NE(bytes.find("s3cret-word"), std::string::npos);
    EXPECT_EQ(SpanSeconds(readMail->GetCheckInterval()), 300);
}

// A service trigger written before the display name (schema 1) loads
// without it.
TEST(SlowTriggerStorage, AnOlderServiceTriggerLoadsWithoutItsDisplayName) {
    CServiceTrigger service;
    service.SetServiceName("cups");
    service.SetOperation(CServiceTrigger::kNotRunning);
    service.SetServiceDisplayName("Printing");
    std::string old = WriteArchiveObject(service);
    const std::size_t at = old.find("CServiceTrigger");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(old[at - 4], '\x02');
    old[at - 4] = '\x01';
    old.resize(old.size() - (1 + std::string("Printing").size()));
    std::string error;
    const std::unique_ptr<CObject> read =
        ReadArchiveObject(old, CServiceTrigger::classCServiceTrigger, error);
    ASSERT_NE(read, nullptr) << error;
    const auto& loaded = static_cast<const CServiceTrigger&>(*read);
    EXPECT_EQ(loaded.GetServiceName(), "cups");
    EXPECT_EQ(loaded.GetOperation(), CServiceTrigger::kNotRunning);
    EXPECT_EQ(loaded.GetServiceDisplayName(), "");
}

class ServiceTriggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_bus.Address().empty()) << "the private system bus did not start";
    }
    static CServiceTrigger Trigger(const std::string& name, int operation,
                                   const std::string& machine = "") {
        CServiceTrigger trigger;
        trigger.SetServiceName(name);
        trigger.SetOperation(operation);
        trigger.SetMachineName(machine);
        return trigger;
    }

    ErrorLogged m_log;
    testsupport::SystemBusMock m_bus;
    SteppingClock m_clock;
};

// Fires once when the state is reached, not while it lasts, and again after
// the state went away and came back.
TEST_F(ServiceTriggerTest, FiresWhenTheServiceReachesTheState) {
    CServiceTrigger starts = Trigger(kStoppedUnit, CServiceTrigger::kRunning);
    CServiceTrigger stops = Trigger(kStoppedUnit, CServiceTrigger::kNotRunning);
    EXPECT_FALSE(VisitUntilAnswered(starts));
    EXPECT_TRUE(VisitUntilAnswered(stops));
    EXPECT_FALSE(VisitUntilAnswered(stops));

    ASSERT_TRUE(SetUnitRunning(kStoppedUnit, true));
    EXPECT_TRUE(VisitUntilAnswered(starts));
    EXPECT_FALSE(VisitUntilAnswered(starts));
    EXPECT_FALSE(VisitUntilAnswered(stops));

    ASSERT_TRUE(SetUnitRunning(kStoppedUnit, false));
    EXPECT_FALSE(VisitUntilAnswered(starts));
    EXPECT_TRUE(VisitUntilAnswered(stops));
    EXPECT_TRUE(Trigger(kRunningUnit, CServiceTrigger::kRunning).CheckTrigger());
    EXPECT_EQ(m_log.Text(), "");
}

// What cannot be asked is never true, for either operation.
TEST_F(ServiceTriggerTest, NothingToAskIsNeverTrue) {
    struct Case {
        std::string name;
        std::string machine;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {kRunningUnit, "far-away-host", "Error openning SCM in service trigger"},
        {"bad name/with slash", "", "Error opening service bad name/with slash"},
    };
    for (const Case& c : cases) {
        for (int operation : {CServiceTrigger::kRunning, CServiceTrigger::kNotRunning}) {
            CServiceTrigger trigger = Trigger(c.name, operation, c.machine);
            EXPECT_FALSE(VisitUntilAnswered(trigger)) << c.name << " " << operation;
            EXPECT_FALSE(trigger.CheckTrigger()) << c.name << " " << operation;
        }
        if (!c.logged.empty())
            EXPECT_NE(m_log.Text().find(c.logged), std::string::npos) << m_log.Text();
    }
}

class MailTriggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Started()) << "dovecot did not start";
        ASSERT_TRUE(WriteProfileString("Mail", "CAFile", m_server.CertificateFile()));
    }
    CMailTrigger Trigger(const std::string& password = "secret") const {
        CMailTrigger trigger;
        trigger.SetMailServer("127.0.0.1:" + std::to_string(m_server.Port()));
        trigger.SetLogin("mailuser");
        trigger.SetPassword(password);
        return trigger;
    }
    void Deliver(int number) const {
        m_server.Deliver(
            "message" + std::to_string(number),
            "From: a@example.org\r\nSubject: " + std::to_string(number) + "\r\n\r\nbody\r\n");
    }

    ErrorLogged m_log;
    testsupport::MailServer m_server{"pop3", ""};
    SteppingClock m_clock;
};

// Mail already waiting is only noted; each later change to a non-zero count
// fires once.
TEST_F(MailTriggerTest, FiresWhenTheCountChangesAfterTheFirstNote) {
    for (int i = 1; i <= 3; ++i) Deliver(i);
    CMailTrigger trigger = Trigger();
    EXPECT_FALSE(VisitUntilAnswered(trigger));
    EXPECT_FALSE(VisitUntilAnswered(trigger));
    Deliver(4);
    EXPECT_TRUE(VisitUntilAnswered(trigger));
    EXPECT_FALSE(VisitUntilAnswered(trigger));

    // A reloaded or reset trigger notes the four again rather than firing.
    std::string bytes;
    auto reloaded = RoundTrip(trigger, bytes);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(VisitUntilAnswered(*reloaded));
    trigger.Reset();
    EXPECT_FALSE(VisitUntilAnswered(trigger));
    Deliver(5);
    EXPECT_TRUE(VisitUntilAnswered(trigger));
    EXPECT_TRUE(VisitUntilAnswered(*reloaded));
    EXPECT_EQ(m_log.Text(), "");
}

// A refused login is logged with server and login, never the password.
TEST_F(MailTriggerTest, ARefusedLoginIsLoggedWithoutThePassword) {
    CMailTrigger trigger = Trigger("not-the-password");
    EXPECT_FALSE(VisitUntilAnswered(trigger));
    const std::string expected =
        "Error connecting to mail server: " + trigger.GetMailServer() + " login: mailuser";
    EXPECT_NE(m_log.Text().find(expected), std::string::npos) << m_log.Text();
    EXPECT_EQ(m_log.Text().find("not-the-password"), std::string::npos) << m_log.Text();
}

namespace {

// A POP3 "server" on loopback that takes connections and never greets.
class SilentServer {
  public:
    SilentServer() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    // Closing the listener resets the connections it never accepted.
    void Close() {
        if (m_client >= 0) close(m_client);
        if (m_fd >= 0) close(m_fd);
        m_client = m_fd = -1;
    }
    unsigned Port() const { return m_port; }
    // A client connected and has neither sent nor closed anything: its
    // check is still waiting for the greeting.
    bool HasWaitingClient() {
        if (m_client < 0) m_client = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        char byte = 0;
        return m_client >= 0 && recv(m_client, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }

  private:
    int m_client = -1;
    int m_fd = -1;
    unsigned m_port = 0;
};

}  // namespace

// A server that never answers leaves the caller free: the visit returns
// while the check still waits, and another trigger's checks go on meanwhile.
TEST(SlowTriggerChecks, AHangingMailServerDoesNotHoldUpTheCaller) {
    ErrorLogged log;
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0u);
    SteppingClock clock;
    CMailTrigger hanging;
    hanging.SetMailServer("127.0.0.1:" + std::to_string(silent.Port()));
    hanging.SetLogin("nobody");
    hanging.SetPassword("pw");
    EXPECT_FALSE(hanging.IsTriggered());
    EXPECT_TRUE(hanging.IsCheckRunning());

    CServiceTrigger other;  // an empty name: answered at once, never true
    other.SetOperation(CServiceTrigger::kNotRunning);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(other.IsTriggered());
    EXPECT_FALSE(hanging.IsTriggered());
    EXPECT_TRUE(hanging.IsCheckRunning()) << "the silent server cannot have answered yet";

    silent.Close();
    EXPECT_FALSE(VisitUntilAnswered(hanging));
    EXPECT_NE(log.Text().find("Error connecting to mail server"), std::string::npos);
}

// A first check that fails is tried again at the interval, not at every
// visit of the loop.
TEST(SlowTriggerChecks, AFailedFirstCheckWaitsForTheInterval) {
    ErrorLogged log;
    sched::ScopedClock still([] { return COleDateTime(2026, 3, 1, 12, 0, 0); });
    SilentServer closed;
    ASSERT_NE(closed.Port(), 0u);
    closed.Close();  // nothing listens there now: refused at once
    CMailTrigger trigger;
    trigger.SetMailServer("127.0.0.1:" + std::to_string(closed.Port()));
    EXPECT_FALSE(VisitUntilAnswered(trigger));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(trigger.IsTriggered());
        EXPECT_FALSE(trigger.IsCheckRunning());
    }
    const std::string text = log.Text();
    const std::size_t first = text.find("Error connecting to mail server");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("Error connecting to mail server", first + 1), std::string::npos) << text;
}

namespace {

// Longer than the POP3 client's own time-out, so that a loop held by the
// silent server would be let go within it, with the connection closed.
constexpr int kLoopWaitSeconds = 60;

// The loop's waits can take a minute on a loaded machine.
template <typename Condition>
bool Eventually(Condition condition) {
    return testsupport::Eventually(condition, kLoopWaitSeconds);
}

}  // namespace

// In the scheduler's loop, a timed task falls due and runs while another
// task's mail check still waits for a server that never answers.
TEST(SlowTriggerChecks, AHangingCheckDoesNotDelayAnotherTasksTimedTrigger) {
    testsupport::IsolatedSettings settings;
    testsupport::TempDir dir;
    WriteProfileString("System", "ErrorLog", dir.File("error.log"));
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0u);
    const COleDateTime start(2026, 12, 12, 8, 0, 0);
    ManualClock clock(start);

    CScheduler scheduler;
    CMailTrigger hanging;
    hanging.SetMailServer("127.0.0.1:" + std::to_string(silent.Port()));
    CTask mailTask;
    mailTask.SetDescription("On mail");
    mailTask.SetTrigger(&hanging);
    scheduler.AddTask(mailTask);

    COnce once;
    once.SetNextScheduledTime(start + 60);
    CDosCommand write;
    write.SetCommandLine("echo ran > '" + dir.File("ran.txt") + "'");
    CTask timedTask;
    timedTask.SetDescription("At a time");
    timedTask.SetTrigger(&once);
    timedTask.AddAction(write);
    scheduler.AddTask(timedTask);

    ASSERT_EQ(scheduler.Run(0), 1);
    ASSERT_TRUE(Eventually([&] { return silent.HasWaitingClient(); }));
    clock.Set(start + 60);
    ASSERT_TRUE(Eventually([&] { return testsupport::FileExists(dir.File("ran.txt")); }));
    EXPECT_TRUE(silent.HasWaitingClient()) << "the mail check ended before the timed task ran";
    scheduler.Stop(0);
}
