// Our SOAP service and client against peers nobody here wrote, on loopback:
// python3-zeep as a client of our service (reading our WSDL), and a
// python3-spyne service for our client (tests/harness).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "schedule_fixture.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/remote_scheduler.h"
#include "scheduler/tasks/text_wrapper.h"
#include "soap_fixture.h"
#include "support/child_process.h"

namespace {

using testsupport::kSoapSecret;
using testsupport::ServedSchedule;

// Runs a harness script; its "name=value" lines.
std::map<std::string, std::string> RunScript(const std::string& command) {
    // The script's whole output is read, then split into lines; each line is split at its first
    // '=', so a value may itself contain '=', a later duplicate name overwrites an earlier one,
    // and lines without '=' are dropped.
    std::map<std::string, std::string> results;
    // pclose as the deleter closes the pipe and waits for the script on every return; if popen
    // fails, the empty map makes every lookup an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return results;
    std::string output;
    char chunk[4096];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe.get()))
        output.append(chunk, got);
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) results[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return results;
}

// Wraps an argument in single quotes so the shell that popen runs keeps it as one word.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

TEST(SoapPeers, ZeepReadsOurDescriptionAndCallsEveryKindOfMethod) {
    ServedSchedule served;
    ASSERT_TRUE(served.Started());
    const std::string textBefore = SchedulerToText(served.Live());
    CTask* first = nullptr;
    ASSERT_TRUE(served.Live().GetTask(1, first));
    const std::string firstDescription = first->GetDescription();

    // The script gets the service URL and the secret; the checks below read its name=value lines
    // by name.
    auto results = RunScript(Quoted(VESK_ZEEP_CLIENT) + " " + Quoted(served.Url()) + " " +
                             Quoted(kSoapSecret));
    // The length is compared first so that a mismatch prints a number; the text is compared inside
    // EXPECT_TRUE so that a failure prints at most 200 characters instead of the whole schedule.
    EXPECT_EQ(results["ReadLength"], std::to_string(textBefore.size())) << results["Read"];
    EXPECT_TRUE(results["Read"] == textBefore) << results["Read"].substr(0, 200);
    EXPECT_EQ(results["WriteTask"], "True");
    EXPECT_EQ(results["DeleteTask"], "True");
    EXPECT_NE(results["ReadMissing"].find("error:fault:there is no task 404"), std::string::npos)
        << results["ReadMissing"];
    EXPECT_EQ(results["Start"], "True");
    EXPECT_EQ(results["IsRunning"], "True");
    EXPECT_EQ(results["IsPaused"], "True");
    EXPECT_EQ(results["IsPausedAfter"], "False");
    EXPECT_NE(results["SetPasswordWrong"].find("current password is wrong"), std::string::npos);

    // Afterwards task 9 carries task 1's description and task 2 is gone, while the refused
    // SetPassword leaves the secret as it was.
    CTask* copy = nullptr;
    ASSERT_TRUE(served.Live().GetTask(9, copy));
    EXPECT_EQ(copy->GetDescription(), firstDescription);
    EXPECT_FALSE(served.Live().GetTask(2, copy));
    EXPECT_TRUE(served.Live().IsRunning());
    EXPECT_TRUE(VerifyControlSecret(kSoapSecret));
}

TEST(SoapPeers, ZeepWithAWrongPasswordIsTurnedAway) {
    ServedSchedule served;
    const std::string textBefore = SchedulerToText(served.Live());
    // With the wrong password the very first step, reading the WSDL, reports an error, and the
    // service records no call.
    auto results = RunScript(Quoted(VESK_ZEEP_CLIENT) + " " + Quoted(served.Url()) + " wrong");
    EXPECT_TRUE(served.Calls().empty());
    EXPECT_EQ(SchedulerToText(served.Live()), textBefore);
    EXPECT_NE(results["wsdl"].find("error"), std::string::npos);
}

// The spyne service of tests/harness on a free loopback port; its schedule
// text starts as the sample schedule's.
class SpyneService {
  public:
    explicit SpyneService(const std::string& password) {
        // The service starts from the sample schedule's text, kept in schedule.txt inside its
        // state directory.
        testsupport::WriteFile(m_state.File("schedule.txt"),
                               SchedulerToText(*testsupport::MakeSampleSchedule()));
        const std::string state = m_state.Path();
        // If execl fails, the child returns 127, the shell's code for a command that could not
        // run.
        m_pid = testsupport::ForkChild([&] {
            ::execl(VESK_SPYNE_SERVICE, VESK_SPYNE_SERVICE, state.c_str(), password.c_str(),
                    static_cast<char*>(nullptr));
            return 127;
        });
        // Waits up to 3000 × 10 ms, that is 30 s, for the service to write its port file;
        // Started() reports whether the file appeared.
        for (int i = 0; i < 3000 && !testsupport::FileExists(m_state.File("port")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGTERM, then a wait for the child, so no service process outlives the test object.
    ~SpyneService() {
        ::kill(m_pid, SIGTERM);
        testsupport::WaitChild(m_pid);
    }
    bool Started() const { return testsupport::FileExists(m_state.File("port")); }
    std::string Url() const {
        return "http://127.0.0.1:" + testsupport::ReadFile(m_state.File("port")) +
               "/Invoke?Handler=Scheduler";
    }
    std::string Calls() const { return testsupport::ReadFile(m_state.File("calls.log")); }
    std::string File(const std::string& name) const { return m_state.File(name); }

  private:
    testsupport::TempDir m_state;
    // A proxy named in the environment would otherwise take the loopback requests elsewhere.
    testsupport::ScopedEnv m_noProxy{"no_proxy", "*"};
    pid_t m_pid = -1;
};

TEST(SoapPeers, OurClientDrivesASpyneService) {
    SpyneService spyne("spyne-s3cret");
    ASSERT_TRUE(spyne.Started());
    CRemoteScheduler remote(spyne.Url(), "spyne-s3cret");
    ASSERT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    EXPECT_EQ(remote.GetTaskCount(), 5);
    EXPECT_EQ(remote.IsShowIconsInQuickMenu(), 1);

    const std::string callsBefore = spyne.Calls();
    CTask task;
    task.SetDescription("Sent to spyne");
    // The new ID is one past the five tasks read above, and the calls log must grow by exactly one
    // WriteTask line.
    ASSERT_EQ(remote.AddTask(task), 6) << remote.GetRemoteError();
    EXPECT_EQ(spyne.Calls(), callsBefore + "WriteTask 6\n");
    std::string error;
    const auto stored = TaskFromText(testsupport::ReadFile(spyne.File("task-6.txt")), error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->GetDescription(), "Sent to spyne");

    std::unique_ptr<CRemoteTask> readBack = remote.CreateTask();
    readBack->SetID(6);
    ASSERT_TRUE(readBack->ReadTask()) << readBack->GetRemoteError();
    EXPECT_EQ(readBack->GetDescription(), "Sent to spyne");
    readBack->Run();
    // The log must show RunTask 6 followed at once by ReadTask 6: running a remote task is
    // followed by a read of it.
    EXPECT_NE(spyne.Calls().find("RunTask 6\nReadTask 6\n"), std::string::npos);

    EXPECT_EQ(remote.Run(), 1);
    EXPECT_EQ(remote.Pause(), 1);
    remote.Continue();
    EXPECT_EQ(remote.Stop(), 1);
    EXPECT_EQ(remote.DeleteTask(3), 1);
    EXPECT_EQ(remote.Save(), 1);
    EXPECT_NE(spyne.Calls().find("Start\nPause\nContinue\nStop\nDeleteTask 3\nWrite\n"),
              std::string::npos)
        << spyne.Calls();
    // After the change the same client keeps working, so it uses the new password, while a new
    // client with the old one is turned away.
    ASSERT_TRUE(remote.SetRemoteSchedulerPassword("spyne-s3cret", "renewed"))
        << remote.GetRemoteError();
    EXPECT_TRUE(remote.ReadScheduler()) << remote.GetRemoteError();
    EXPECT_FALSE(CRemoteScheduler(spyne.Url(), "spyne-s3cret").IsAlive());
}

TEST(SoapPeers, AScheduleWhoseDataLengthDisagreesIsRefusedAndTheLocalCopyKept) {
    SpyneService spyne("spyne-s3cret");
    ASSERT_TRUE(spyne.Started());
    CRemoteScheduler remote(spyne.Url(), "spyne-s3cret");
    ASSERT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    const std::string localBefore = SchedulerToText(remote);

    std::string damaged = testsupport::ReadFile(spyne.File("schedule.txt"));
    // Adding 12, the length of "<DataLength>", lands just after the opening tag, so a leading '1'
    // is added; for example 480 would become 1480.
    const std::size_t length = damaged.find("<DataLength>") + 12;
    damaged.insert(length, "1");  // claims more bytes than the text holds
    testsupport::WriteFile(spyne.File("schedule.txt"), damaged);
    EXPECT_FALSE(remote.ReadScheduler());
    EXPECT_FALSE(remote.IsAlive());
    EXPECT_NE(remote.GetRemoteError().find("DataLength"), std::string::npos)
        << remote.GetRemoteError();
    // A refused read leaves the local copy exactly as it was before the attempt.
    EXPECT_EQ(SchedulerToText(remote), localBefore);
}

}  // namespace
