// Service triggers on systemd's change signals, against systemd's stand-in
// on a private system bus: what a check sees, what it costs the bus, and a
// bus that is not there or goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/profile.h"
#include "common/unit_watch.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/service_trigger.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/system_bus_mock.h"
#include "support/temp_dir.h"
#include "test_clocks.h"

namespace {

using sysbus::UnitLook;
using sysbus::UnitWatch;

constexpr const char* kUnit = "vesk-stopped.service";
constexpr int kMaxPolls = 1500;
constexpr auto kPollPause = std::chrono::milliseconds(20);

bool PollUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < kMaxPolls; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(kPollPause);
    }
    return condition();
}

UnitLook LookUntil(UnitWatch& watch, const std::function<bool(const UnitLook&)>& wanted) {
    UnitLook look;
    PollUntil([&] { return wanted(look = watch.Look(kUnit)); });
    return look;
}

bool IsRunning(const UnitLook& look, bool running) {
    return look.status == UnitLook::Status::kKnown && look.running == running;
}

// Starts or stops the unit through systemd, then waits until its signal has
// reached the process's watch, so that the next check has it to see.
bool SetUnitRunning(bool running) {
    CServiceOperation operation;
    operation.SetServiceName(kUnit);
    operation.SetOperation(running ? CServiceOperation::kStart : CServiceOperation::kStop);
    operation.Run();
    if (operation.GetLastResult() != 0) return false;
    return IsRunning(LookUntil(UnitWatch::Shared(),
                               [&](const UnitLook& look) { return IsRunning(look, running); }),
                     running);
}

// Visits the trigger as the scheduler's loop does until its check has
// answered; true when that answer fired.
bool Visit(CServiceTrigger& trigger) {
    bool fired = trigger.IsTriggered();
    PollUntil([&] {
        if (!trigger.IsCheckRunning()) return true;
        fired = trigger.IsTriggered();
        return false;
    });
    EXPECT_FALSE(trigger.IsCheckRunning()) << "the check never answered";
    return fired;
}

CServiceTrigger Trigger(int operation) {
    CServiceTrigger trigger;
    trigger.SetServiceName(kUnit);
    trigger.SetOperation(operation);
    return trigger;
}

class ServiceSignalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_bus.Address().empty()) << "the private system bus did not start";
        WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log"));
    }
    int GetUnitCalls() const {
        const std::string calls = m_bus.SystemdCalls("GetUnit");
        int count = 0;
        for (std::size_t at = calls.find(kUnit); at != std::string::npos;
             at = calls.find(kUnit, at + 1))
            ++count;
        return count;
    }
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }

    testsupport::IsolatedSettings m_settings;
    testsupport::SystemBusMock m_bus;
    SteppingClock m_clock;
};

}  // namespace

// systemd is asked about the unit once; after that every check reads the
// state its signals left, and still sees every start and stop.
TEST_F(ServiceSignalTest, ChecksFollowTheSignalsWithoutAskingSystemdAgain) {
    CServiceTrigger starts = Trigger(CServiceTrigger::kRunning);
    CServiceTrigger stops = Trigger(CServiceTrigger::kNotRunning);
    EXPECT_FALSE(Visit(starts));
    EXPECT_TRUE(Visit(stops));
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(SetUnitRunning(true));
        EXPECT_TRUE(Visit(starts)) << round;
        EXPECT_FALSE(Visit(stops)) << round;
        EXPECT_FALSE(Visit(starts)) << round;
        ASSERT_TRUE(SetUnitRunning(false));
        EXPECT_TRUE(Visit(stops)) << round;
        EXPECT_FALSE(Visit(starts)) << round;
    }
    EXPECT_EQ(GetUnitCalls(), 1);
    EXPECT_EQ(ErrorLog(), "");
}

// A state that went away and came back between two checks fires again:
// a check alone would have found the same state twice.
TEST_F(ServiceSignalTest, AStateThatWentAwayAndCameBackBetweenChecksFires) {
    for (const int operation : {CServiceTrigger::kRunning, CServiceTrigger::kNotRunning}) {
        const bool holdsWhenRunning = operation == CServiceTrigger::kRunning;
        CServiceTrigger trigger = Trigger(operation);
        ASSERT_TRUE(SetUnitRunning(holdsWhenRunning));
        EXPECT_TRUE(Visit(trigger)) << operation;
        EXPECT_FALSE(Visit(trigger)) << operation;
        ASSERT_TRUE(SetUnitRunning(!holdsWhenRunning));
        ASSERT_TRUE(SetUnitRunning(holdsWhenRunning));
        EXPECT_TRUE(Visit(trigger)) << operation;
        EXPECT_FALSE(Visit(trigger)) << operation;
    }
}

// No bus: a failure at once, never a wait; the watch connects as soon as
// the environment names a bus again, and a bus that goes away is a failure.
TEST_F(ServiceSignalTest, AMissingOrVanishingBusIsAFailureNotAWait) {
    UnitWatch watch;
    {
        testsupport::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS",
                                     "unix:path=" + m_settings.Dir().File("no-bus"));
        for (int look = 0; look < 2; ++look) {
            const UnitLook failed = watch.Look(kUnit);
            EXPECT_EQ(failed.status, UnitLook::Status::kFailed);
            EXPECT_NE(failed.problem.find("cannot connect to the system bus"), std::string::npos)
                << failed.problem;
        }
        CServiceTrigger trigger = Trigger(CServiceTrigger::kNotRunning);
        EXPECT_FALSE(trigger.CheckTrigger());
        EXPECT_FALSE(Visit(trigger));
        EXPECT_NE(ErrorLog().find("Error opening service vesk-stopped.service"), std::string::npos)
            << ErrorLog();
    }
    EXPECT_TRUE(
        IsRunning(LookUntil(watch, [](const UnitLook& l) { return IsRunning(l, false); }), false));

    auto other = std::make_unique<testsupport::SystemBusMock>();
    const std::string otherAddress = other->Address();
    ASSERT_FALSE(otherAddress.empty());
    EXPECT_TRUE(
        IsRunning(LookUntil(watch, [](const UnitLook& l) { return IsRunning(l, false); }), false));
    other.reset();
    // The environment still names the bus that went away.
    testsupport::ScopedEnv stays("DBUS_SYSTEM_BUS_ADDRESS", otherAddress);
    const UnitLook gone = LookUntil(
        watch, [](const UnitLook& look) { return look.status == UnitLook::Status::kFailed; });
    EXPECT_EQ(gone.status, UnitLook::Status::kFailed);
    EXPECT_NE(gone.problem.find("connection failed"), std::string::npos) << gone.problem;
}

// A bus that takes the connection but never answers holds nothing up: the
// unit stays pending for the bus call limit, then the watch gives up.
TEST_F(ServiceSignalTest, ABusThatNeverAnswersIsGivenUp) {
    const std::string path = m_settings.Dir().File("silent-bus");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    testsupport::ScopedEnv silent("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path);

    UnitWatch watch;
    EXPECT_EQ(watch.Look(kUnit).status, UnitLook::Status::kPending);
    const UnitLook given = LookUntil(
        watch, [](const UnitLook& look) { return look.status == UnitLook::Status::kFailed; });
    EXPECT_NE(given.problem.find("did not answer in time"), std::string::npos) << given.problem;

    CServiceTrigger trigger = Trigger(CServiceTrigger::kNotRunning);
    EXPECT_FALSE(Visit(trigger));
    ::close(listener);
}

// A systemd that starts again (a new owner of its name) is subscribed to
// again and its units are read afresh, without a change signal for them.
TEST_F(ServiceSignalTest, ASystemdThatStartsAgainIsReadAfresh) {
    UnitWatch watch;
    EXPECT_TRUE(
        IsRunning(LookUntil(watch, [](const UnitLook& l) { return IsRunning(l, false); }), false));
    // dbusmock takes systemd's name over from the stand-in that has it.
    const pid_t successor = testsupport::ForkChild([] {
        ::execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--system", "--template",
                "systemd", static_cast<char*>(nullptr));
        return 127;
    });
    ASSERT_GT(successor, 0);
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ended(
        &successor, [](const pid_t* pid) {
            ::kill(*pid, SIGTERM);
            testsupport::WaitChild(*pid);
        });
    EXPECT_TRUE(PollUntil([&] { return m_bus.SystemdOwner() == successor; }));
    ASSERT_TRUE(m_bus.AddSystemdUnit(kUnit, "active"));
    EXPECT_TRUE(
        IsRunning(LookUntil(watch, [](const UnitLook& l) { return IsRunning(l, true); }), true));
    EXPECT_NE(m_bus.SystemdCalls("Subscribe"), "");
}
