// The remote schedule against our own service on loopback: every method of
// the interface through CRemoteScheduler and CRemoteTask, what a wrong
// password changes (nothing), and what a caller sees of a service that is
// not there.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/stop_request.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/password_guard.h"
#include "scheduler/remote/remote_scheduler.h"
#include "scheduler/tasks/text_wrapper.h"
#include "soap_fixture.h"
#include "support/eventually.h"

namespace {

using testsupport::kSoapSecret;
using testsupport::ReadFile;
using testsupport::ServedSchedule;

using testsupport::Eventually;

// The schedule file as the next reader of it finds it.
std::unique_ptr<CScheduler> Reopen(const std::string& file) {
    // A fresh scheduler opened from the file, so checks see what was saved rather than what the
    // live object holds in memory.
    auto scheduler = std::make_unique<CScheduler>();
    EXPECT_EQ(scheduler->Open(file), 1) << scheduler->GetLastErrorText();
    return scheduler;
}

TEST(SoapRemoteSchedule, ReadsTheServedScheduleWithItsTasksAndOptions) {
    ServedSchedule served;
    ASSERT_TRUE(served.Started());
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    ASSERT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    EXPECT_EQ(remote.GetTaskCount(), served.Live().GetTaskCount());
    // The remote copy's text equals the live schedule's; the three options are the sample
    // schedule's values.
    EXPECT_EQ(SchedulerToText(remote), SchedulerToText(served.Live()));
    EXPECT_EQ(remote.IsShowIconsInQuickMenu(), 1);
    EXPECT_EQ(remote.IsControlCommandsInQuickMenu(), 0);
    EXPECT_EQ(remote.IsBeep(), 0);
    // Each query reads afresh: a change on the service shows at once.
    CTask added;
    served.Live().AddTask(added);
    EXPECT_EQ(remote.GetTaskCount(), served.Live().GetTaskCount());
}

TEST(SoapRemoteSchedule, ServesOnIpv6LoopbackAsWell) {
    // The fixture brackets "::1" for the URL; the five tasks are the sample schedule's.
    ServedSchedule served("::1");
    ASSERT_TRUE(served.Started());
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    EXPECT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    EXPECT_EQ(remote.GetTaskCount(), 5);
}

TEST(SoapRemoteSchedule, OptionSettersWriteTheScheduleBackAndItIsSaved) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    // Each setter writes the schedule back; the reopened file must show all three options and
    // still hold all five tasks, so writing options dropped none.
    remote.SetBeep(1);
    remote.SetShowIconsInQuickMenu(0);
    remote.SetControlCommandsInQuickMenu(1);
    EXPECT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    const auto reopened = Reopen(served.File());
    for (CScheduler* scheduler : {&served.Live(), reopened.get()}) {
        EXPECT_EQ(scheduler->IsBeep(), 1);
        EXPECT_EQ(scheduler->IsShowIconsInQuickMenu(), 0);
        EXPECT_EQ(scheduler->IsControlCommandsInQuickMenu(), 1);
        EXPECT_EQ(scheduler->GetTaskCount(), 5);
    }
}

TEST(SoapRemoteSchedule, AddingATaskSendsOneWriteTaskWithTheNewId) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    // Calls made while the remote scheduler was constructed are forgotten, so only AddTask's calls
    // are counted, and those must be exactly one WriteTask.
    served.ForgetCalls();
    CTask task;
    task.SetDescription("Added from afar");
    const int id = remote.AddTask(task);
    ASSERT_EQ(id, 6) << remote.GetRemoteError();
    EXPECT_EQ(served.Calls(), std::vector<std::string>{"WriteTask"});
    CTask* stored = nullptr;
    ASSERT_TRUE(served.Live().GetTask(id, stored));
    EXPECT_EQ(stored->GetDescription(), "Added from afar");
    CTask* saved = nullptr;
    const auto reopened = Reopen(served.File());
    ASSERT_TRUE(reopened->GetTask(id, saved));
    EXPECT_EQ(saved->GetDescription(), "Added from afar");
}

TEST(SoapRemoteSchedule, ATaskOfTheLocalCopyChangedInPlaceIsSentBack) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    CTask* local = nullptr;
    // GetTask gives a pointer into the local copy; a change made through it reaches the service
    // only when SetTask sends it.
    ASSERT_TRUE(remote.GetTask(2, local));
    local->SetDescription("Changed in place");
    remote.SetTask(*local);
    EXPECT_TRUE(remote.LastChangeSucceeded()) << remote.GetRemoteError();
    CTask* stored = nullptr;
    ASSERT_TRUE(served.Live().GetTask(2, stored));
    EXPECT_EQ(stored->GetDescription(), "Changed in place");
}

TEST(SoapRemoteSchedule, RemoteTasksReadWriteRunAndDelete) {
    ServedSchedule served;
    const std::string marker = served.File() + ".ran";
    CTask runnable;
    runnable.SetDescription("Touches a file");
    CDosCommand touch;
    // The marker path is single-quoted for the shell that runs the command.
    touch.SetCommandLine("touch '" + marker + "'");
    runnable.AddAction(touch);
    // The runnable task is added on the live schedule directly, not through the remote client.
    const int runnableId = served.Live().AddTask(runnable);

    CRemoteScheduler remote(served.Url(), kSoapSecret);
    std::unique_ptr<CRemoteTask> task = remote.CreateTask();
    task->SetID(2);
    ASSERT_TRUE(task->ReadTask()) << task->GetRemoteError();
    EXPECT_EQ(task->GetDescription(), "Manual task");
    task->SetDescription("Renamed remotely");
    ASSERT_TRUE(task->WriteTask()) << task->GetRemoteError();
    CTask* stored = nullptr;
    ASSERT_TRUE(served.Live().GetTask(2, stored));
    EXPECT_EQ(stored->GetDescription(), "Renamed remotely");

    task->SetID(runnableId);
    task->Run();
    // Running is not finished when Run returns, so the marker file is polled for.
    EXPECT_TRUE(Eventually([&] { return testsupport::FileExists(marker); }));

    task->SetID(404);
    EXPECT_FALSE(task->ReadTask());
    EXPECT_NE(task->GetRemoteError().find("no task 404"), std::string::npos)
        << task->GetRemoteError();

    EXPECT_EQ(remote.DeleteTask(2), 1) << remote.GetRemoteError();
    EXPECT_FALSE(served.Live().GetTask(2, stored));
    EXPECT_FALSE(Reopen(served.File())->GetTask(2, stored));
    // Deleting the same task a second time returns 0.
    EXPECT_EQ(remote.DeleteTask(2), 0);
}

TEST(SoapRemoteSchedule, StartStopPauseAndContinueReachTheService) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    const soap::Client client(served.Url(), kSoapSecret);
    // A separate SOAP client asks the service itself, apart from CRemoteScheduler's local copy.
    const auto ask = [&](const char* method) {
        bool answer = false;
        std::string error;
        EXPECT_TRUE(client.InvokeBool(method, {}, answer, error)) << error;
        return answer;
    };
    EXPECT_EQ(remote.Run(), 1);
    EXPECT_TRUE(served.Live().IsRunning());
    EXPECT_TRUE(ask("IsRunning"));
    EXPECT_EQ(remote.Pause(), 1);
    // While paused, the live schedule does not count as running.
    EXPECT_FALSE(served.Live().IsRunning());
    EXPECT_TRUE(ask("IsPaused"));
    remote.Continue();
    EXPECT_TRUE(remote.IsRunning());
    EXPECT_TRUE(ask("IsRunning"));
    EXPECT_FALSE(ask("IsPaused"));
    // After Stop the service is neither running nor paused.
    EXPECT_EQ(remote.Stop(), 1);
    EXPECT_FALSE(ask("IsRunning"));
    EXPECT_FALSE(ask("IsPaused"));
}

TEST(SoapRemoteSchedule, ClearEmptiesTheScheduleAndSaveWritesTheLocalCopyBack) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    const soap::Client client(served.Url(), kSoapSecret);
    bool cleared = false;
    std::string error;
    // Clear is sent through a plain client, so the remote scheduler's local copy still holds five
    // tasks.
    ASSERT_TRUE(client.InvokeBool("Clear", {}, cleared, error)) << error;
    EXPECT_TRUE(cleared);
    EXPECT_EQ(Reopen(served.File())->GetTaskCount(), 0);
    // The local copy still holds what the last read brought.
    EXPECT_EQ(remote.SaveAs("/ignored/path.tdw"), 1) << remote.GetRemoteError();
    // SaveAs leaves the given path aside and writes the local copy to the service, which saves it
    // to its own file.
    EXPECT_EQ(served.Live().GetTaskCount(), 5);
    EXPECT_EQ(Reopen(served.File())->GetTaskCount(), 5);
}

TEST(SoapRemoteSchedule, AWrongPasswordChangesNothing) {
    ServedSchedule served;
    const std::string fileBefore = ReadFile(served.File());
    const std::string textBefore = SchedulerToText(served.Live());
    const soap::Client wrong(served.Url(), "not-the-secret");
    const std::vector<std::pair<std::string, std::vector<soap::Param>>> calls = {
        {"Read", {}},
        {"Write", {soap::StringParam("bstrScheduler", SchedulerToText(CScheduler()))}},
        {"WriteTask",
         {soap::IntParam("lTaskId", 1), soap::StringParam("bstrTask", TaskToText(CTask()))}},
        {"DeleteTask", {soap::IntParam("lTaskId", 1)}},
        {"Clear", {}},
        {"Start", {}},
        {"SetPassword",
         {soap::StringParam("bstrPassword", kSoapSecret),
          soap::StringParam("bstrNewPassword", "taken-over")}},
    };
    for (const auto& [method, params] : calls) {
        std::string result;
        std::string error;
        // All seven calls must fail; after the first, the address is made to wait, and that
        // refusal's text "too many wrong passwords" still contains "wrong password", so the check
        // holds for both answers.
        EXPECT_FALSE(wrong.Invoke(method, params, result, error)) << method;
        EXPECT_NE(error.find("wrong password"), std::string::npos) << method << ": " << error;
    }
    // No call reached the call observer, and file, schedule, running state and secret are all as
    // before.
    EXPECT_TRUE(served.Calls().empty());
    EXPECT_EQ(ReadFile(served.File()), fileBefore);
    EXPECT_EQ(SchedulerToText(served.Live()), textBefore);
    EXPECT_FALSE(served.Live().IsRunning());
    EXPECT_TRUE(VerifyControlSecret(kSoapSecret));
}

// After a wrong password the caller's address waits before any password of
// its is tried again, the right one included; a call without credentials
// (an HTTP client's first try) has guessed nothing.
TEST(SoapRemoteSchedule, AWrongPasswordCostsTheAddressAWait) {
    // A request without credentials gets 401 and costs no wait, since the right password right
    // after it gets 200.
    ServedSchedule served;
    const std::string call = soap::BuildRequest("IsRunning", {});
    // An empty user makes PostRaw send no credentials at all.
    EXPECT_EQ(testsupport::PostRaw(served.Url(), "", "", "", call).status, 401);
    EXPECT_EQ(testsupport::PostRaw(served.Url(), "admin", kSoapSecret, "", call).status, 200);

    // One wrong guess is enough: the right password from the same address then gets 429.
    EXPECT_EQ(testsupport::PostRaw(served.Url(), "admin", "a-guess", "", call).status, 401);
    const testsupport::RawReply refused =
        testsupport::PostRaw(served.Url(), "admin", kSoapSecret, "", call);
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.body.find("too many wrong passwords from this address"), std::string::npos)
        << refused.body;
    std::string result;
    std::string error;
    // Through soap::Client the same refusal shows as an error that says "try later".
    EXPECT_FALSE(soap::Client(served.Url(), kSoapSecret).Invoke("IsRunning", {}, result, error));
    EXPECT_NE(error.find("try later"), std::string::npos) << error;

    // Sleeping kFirstWait lets the wait started by the single guess run out.
    std::this_thread::sleep_for(PasswordGuard::kFirstWait);
    EXPECT_EQ(testsupport::PostRaw(served.Url(), "admin", kSoapSecret, "", call).status, 200);
}

TEST(SoapRemoteSchedule, SetPasswordNeedsTheCurrentOneAndLaterCallsUseTheNewOne) {
    ServedSchedule served;
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    // A wrong current password is refused, leaves the secret as it was, and makes the address
    // wait, hence the sleep before the right one.
    EXPECT_FALSE(remote.SetRemoteSchedulerPassword("a-guess", "taken-over"));
    EXPECT_TRUE(VerifyControlSecret(kSoapSecret));
    std::this_thread::sleep_for(PasswordGuard::kFirstWait);  // what the guess costs
    ASSERT_TRUE(remote.SetRemoteSchedulerPassword(kSoapSecret, "next-secret"))
        << remote.GetRemoteError();
    EXPECT_TRUE(VerifyControlSecret("next-secret"));
    // The same remote scheduler keeps working with the new password, while a new one holding the
    // old password is turned away.
    EXPECT_EQ(remote.GetTaskCount(), 5);
    EXPECT_FALSE(CRemoteScheduler(served.Url(), kSoapSecret).IsAlive());
}

TEST(SoapRemoteSchedule, AnUnreachableServiceReadsAsEmptyAndFalse) {
    // With the server stopped, every query reads as 0 or false, every change returns 0, and an
    // error text is kept.
    ServedSchedule served;
    served.StopServing();
    CRemoteScheduler remote(served.Url(), kSoapSecret);
    EXPECT_FALSE(remote.IsAlive());
    EXPECT_FALSE(remote.GetRemoteError().empty());
    EXPECT_EQ(remote.GetTaskCount(), 0);
    EXPECT_EQ(remote.IsShowIconsInQuickMenu(), 0);
    EXPECT_EQ(remote.IsControlCommandsInQuickMenu(), 0);
    EXPECT_EQ(remote.IsBeep(), 0);
    EXPECT_EQ(remote.Run(), 0);
    EXPECT_EQ(remote.Stop(), 0);
    CTask task;
    EXPECT_EQ(remote.AddTask(task), 0);
    EXPECT_EQ(remote.DeleteTask(1), 0);
}

// A loopback port whose connections the kernel completes but nobody reads:
// a service that never answers.
class SilentListener {
  public:
    // The address is zeroed, so its port 0 lets the kernel pick a free one; listen with a backlog
    // of 4 makes the kernel complete connections that nobody accepts, and getsockname reads the
    // chosen port back into the same struct.
    SilentListener() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(m_socket, generic, length) == 0 && ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, generic, &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_socket); }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/Invoke?Handler=Scheduler";
    }
    bool Listening() const { return m_port != 0; }

  private:
    int m_socket;
    unsigned m_port = 0;
};

TEST(SoapRemoteSchedule, AServiceThatNeverAnswersTimesOutOrIsLeftAtAStopRequest) {
    SilentListener silent;
    ASSERT_TRUE(silent.Listening());
    testsupport::ScopedEnv noProxy("no_proxy", "*");
    constexpr int kShortTimeoutMs = 300;
    // With a 300 ms time-out the check for a live service must fail, with an error that names the
    // time-out.
    CRemoteScheduler remote(silent.Url(), kSoapSecret, kShortTimeoutMs);
    EXPECT_FALSE(remote.IsAlive());
    EXPECT_NE(remote.GetRemoteError().find("Timeout"), std::string::npos)
        << remote.GetRemoteError();

    // With the full time-out, a stop request ends the wait instead.
    platform::RequestStop();
    const soap::Client client(silent.Url(), kSoapSecret);
    std::string result;
    std::string error;
    EXPECT_FALSE(client.Invoke("Read", {}, result, error));
    // Cleared right after the call, before the checks, so the stop request does not reach later
    // tests.
    platform::ClearStopRequest();
    EXPECT_NE(error.find("was stopped"), std::string::npos) << error;
}

}  // namespace
