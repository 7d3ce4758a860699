// tidewatch --soap: a running daemon whose schedule another program edits
// over SOAP on loopback, while the daemon goes on running it on time.
#include <csignal>
#include <cstdlib>
#include <regex>

#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/remote_scheduler.h"
#include "soap_fixture.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

// Both the fixture's constructor and every client in these tests use this one password, so any
// other text sent to the daemon is the wrong-password case.
constexpr const char* kSecret = "daemon-s3cret";

class SoapTidewatch : public Tidewatch {
  protected:
    // The secret is stored before any test body starts a daemon. A failed store is reported with
    // its error text but does not end the test, so later failures may stem from it.
    SoapTidewatch() {
        std::string error;
        EXPECT_TRUE(StoreControlSecret(kSecret, error)) << error;
    }
    ~SoapTidewatch() override {
        // Only a daemon still recorded in m_pid is signalled. Tests that stop the daemon
        // themselves set m_pid to -1, so teardown never signals or waits on a process that is
        // already reaped.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            WaitExit(m_pid);
        }
    }

    // Starts the daemon and waits for the URL it serves at ("" when none).
    std::string Serve(const std::vector<std::string>& extra = {}) {
        // Port 0 lets the system choose a free port. That is why the URL has to be read back from
        // the daemon's output rather than built here.
        std::vector<std::string> args = {"--soap=127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The schedule file comes last, after any extra options the caller passes.
        args.push_back(m_file);
        m_pid = StartTidewatch(args, m_output);
        // The handler path must show up in the output before the URL is searched for. If it never
        // does, the empty return tells the caller that the daemon is not serving.
        if (!Says(m_output, "/Invoke?Handler=Scheduler")) return "";
        std::smatch match;
        const std::string output = testsupport::ReadFile(m_output);
        // The pattern accepts either scheme and captures the whole URL with its port, so the https
        // test can check the scheme of exactly what is returned.
        const std::regex url(R"((https?://127\.0\.0\.1:\d+/Invoke\?Handler=Scheduler))");
        return std::regex_search(output, match, url) ? match[1].str() : "";
    }

    // Each run of the ticking task adds one "tick" to its file, so this count grows by one per
    // run.
    int Ticks(const std::string& ticks) { return CountOf(testsupport::ReadFile(ticks), "tick"); }

    // The no_proxy setting lasts for the fixture's whole life and keeps clients that honour it
    // from sending loopback calls through a proxy taken from the environment.
    testsupport::ScopedEnv m_noProxy{"no_proxy", "*"};
    std::string m_file = m_dir.File("served.tdw");
    std::string m_output = m_dir.File("daemon.txt");
    // A value of -1 means there is no daemon for the destructor to stop.
    pid_t m_pid = -1;
};

TEST_F(SoapTidewatch, ARemoteEditorChangesTheRunningScheduleAndItIsSaved) {
    const std::string ticks = AddTickingTask();
    Save(m_file);
    // The file is saved before serving, so the daemon starts with exactly the one ticking task.
    const std::string url = Serve();
    ASSERT_FALSE(url.empty()) << testsupport::ReadFile(m_output);

    CRemoteScheduler remote(url, kSecret);
    ASSERT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    EXPECT_EQ(remote.GetTaskCount(), 1);
    const std::string marker = m_dir.File("added-ran");
    CTask added;
    added.SetDescription("Added remotely");
    const CInterval every = EverySecond(COleDateTime::GetCurrentTime());
    added.SetTrigger(&every);
    added.AddAction(Shell("touch '" + marker + "'"));
    const int id = remote.AddTask(added);
    // Id 2 is the next id after the single saved task. On failure the remote error text is
    // printed.
    ASSERT_EQ(id, 2) << remote.GetRemoteError();
    // The marker file shows that the daemon runs the task added remotely, not merely stores it.
    EXPECT_TRUE(Eventually([&] { return testsupport::FileExists(marker); }));
    EXPECT_TRUE(Says(m_output, "SOAP call WriteTask"));

    // A hostile message and a wrong password change nothing, and the
    // schedule keeps ticking meanwhile.
    const testsupport::RawReply hostile = testsupport::PostRaw(
        url, "admin", kSecret, "",
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<x>&b;</x>");
    // The post carries the right password but a body that declares nested entities. It must get
    // status 500.
    EXPECT_EQ(hostile.status, 500);
    EXPECT_FALSE(CRemoteScheduler(url, "a-guess").IsAlive());
    const int before = Ticks(ticks);
    // The count is taken after both refused requests, and it must still rise by two. This shows
    // the schedule kept running through them.
    EXPECT_TRUE(Eventually([&] { return Ticks(ticks) >= before + 2; }));

    ::kill(m_pid, SIGTERM);
    // The saved file is read only after a clean exit with code 0. The added task found in it must
    // therefore have been written by the daemon itself.
    EXPECT_EQ(WaitExit(m_pid), 0);
    m_pid = -1;
    CScheduler saved;
    // Open returns 1 on success here. Anything else prints the scheduler's last error.
    ASSERT_EQ(saved.Open(m_file), 1) << saved.GetLastErrorText();
    CTask* task = nullptr;
    ASSERT_TRUE(saved.GetTask(id, task));
    EXPECT_EQ(task->GetDescription(), "Added remotely");
}

TEST_F(SoapTidewatch, AnotherTidewatchListsAndEditsTheServedSchedule) {
    // This task has no actions. It exists only to be renamed from afar and checked in the saved
    // file.
    AddManualTask("Kept by hand", {});
    Save(m_file);
    const std::string url = Serve();
    ASSERT_FALSE(url.empty()) << testsupport::ReadFile(m_output);
    const std::string remote = "--remote=" + url;
    const std::string marker = m_dir.File("added-ran");

    // A second tidewatch acts as a client. The --remote option sends its edit to the served URL
    // instead of a file.
    Outcome outcome = Run({remote, "--add", "--every", "1s", "--run", "touch '" + marker + "'"});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Added task 2 at " + url), std::string::npos) << outcome.output;
    EXPECT_TRUE(Eventually([&] { return testsupport::FileExists(marker); }));
    outcome = Run({remote, "--disable", "2"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    outcome = Run({remote, "--set", "1", "description=Renamed from afar"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    outcome = Run({remote, "--list", "--format=json"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Renamed from afar"), std::string::npos) << outcome.output;
    outcome = Run({remote, "--remove", "7"});
    // No task 7 exists, and the client must exit with 4. This code differs from the 5 that a wrong
    // password gives below.
    EXPECT_EQ(outcome.code, 4) << outcome.output;
    {
        // The client takes its password from TIDEWATCH_PASSWORD only inside this block, and the
        // old value returns before the daemon is stopped.
        testsupport::ScopedEnv wrong("TIDEWATCH_PASSWORD", "a-guess");
        outcome = Run({remote, "--remove", "1"});
        EXPECT_EQ(outcome.code, 5) << outcome.output;
        EXPECT_NE(outcome.output.find("wrong password"), std::string::npos) << outcome.output;
    }

    ::kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitExit(m_pid), 0);
    m_pid = -1;
    CScheduler saved;
    ASSERT_EQ(saved.Open(m_file), 1) << saved.GetLastErrorText();
    CTask* task = nullptr;
    ASSERT_TRUE(saved.GetTask(1, task));
    EXPECT_EQ(task->GetDescription(), "Renamed from afar");
    ASSERT_TRUE(saved.GetTask(2, task));
    EXPECT_EQ(task->IsEnabled(), 0);
}

TEST_F(SoapTidewatch, AfterAReloadTheScheduleReadAnewIsServed) {
    AddManualTask("First", {});
    Save(m_file);
    const std::string url = Serve();
    ASSERT_FALSE(url.empty()) << testsupport::ReadFile(m_output);
    // This edits the file directly, not over SOAP. The daemon must notice and reload before the
    // remote count can be 2.
    const Outcome added =
        Run({m_file, "--add", "--every", "1h", "--run", "true", "--description", "Second"});
    ASSERT_EQ(added.code, 0) << added.output;
    ASSERT_TRUE(Says(m_output, "Reloaded")) << testsupport::ReadFile(m_output);
    CRemoteScheduler remote(url, kSecret);
    ASSERT_TRUE(remote.IsAlive()) << remote.GetRemoteError();
    EXPECT_EQ(remote.GetTaskCount(), 2);
    CTask* second = nullptr;
    ASSERT_TRUE(remote.GetTask(2, second));
    EXPECT_EQ(second->GetDescription(), "Second");
}

TEST_F(SoapTidewatch, ServesOverHttpsWithTheGivenCertificate) {
    Save(m_file);
    const std::string cert = m_dir.File("cert.pem");
    const std::string key = m_dir.File("key.pem");
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' 2>/dev/null";
    // The openssl command-line tool must be on the path for this test to run.
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string url = Serve({"--soap-cert=" + cert, "--soap-key=" + key});
    ASSERT_EQ(url.rfind("https://", 0), 0U) << testsupport::ReadFile(m_output);
    CRemoteScheduler untrusting(url, kSecret);
    // A client that is not given the self-signed certificate must fail its first call.
    EXPECT_FALSE(untrusting.IsAlive());
    CRemoteScheduler remote(url, kSecret);
    remote.SetTrustedCertificates(cert);
    EXPECT_TRUE(remote.ReadScheduler()) << remote.GetRemoteError();
}

TEST_F(SoapTidewatch, RefusesToServeWithoutAPasswordAnAddressOrSenseInItsOptions) {
    // Due at once: a refusal comes before the schedule runs anything.
    const std::string marker = m_dir.File("ran");
    AddTask("Due now", EverySecond(COleDateTime::GetCurrentTime()),
            {Shell("touch '" + marker + "'")});
    Save(m_file);
    // While holder runs, the port it bound stays busy, so a daemon asked to use that port must
    // fail to serve.
    const soap::ServerOptions taken;  // a port that is in use
    soap::Service service;
    soap::HttpServer holder(service);
    std::string error;
    ASSERT_TRUE(holder.Start(taken, error)) << error;
    const std::string busy = "--soap=127.0.0.1:" + std::to_string(holder.BoundPort());
    struct Case {
        std::vector<std::string> args;
        bool withPassword;
        const char* says;
    };
    // Every case runs against the same saved file. Only the first case has no stored password; the
    // others fail on the address, the port, or on how the options are combined.
    for (const Case& c : {Case{{"--soap=127.0.0.1:0", m_file}, false, "no control password"},
                          Case{{busy, m_file}, true, "cannot serve on 127.0.0.1"},
                          Case{{"--soap=not-an-address:1", m_file}, true, "not an IP address"},
                          Case{{"--soap=127.0.0.1:65536", m_file}, true, "invalid --soap address"},
                          Case{{"--soap=::1:5", m_file}, true, "invalid --soap address"},
                          Case{{"--soap", "--list", m_file}, true, "--soap belongs to running"},
                          Case{{"--soap-cert=c.pem", m_file}, true, "go together, with --soap"},
                          Case{{"--soap", "--soap-key=k.pem", m_file}, true, "go together"}}) {
        // Each case sets the secret itself, because the first case forgets it and every later case
        // needs it stored.
        if (c.withPassword)
            ASSERT_TRUE(StoreControlSecret(kSecret, error)) << error;
        else
            ASSERT_TRUE(ForgetControlSecret());
        const Outcome outcome = Run(c.args);
        // Every refusal exits with 2, and the expected message tells the cases apart.
        EXPECT_EQ(outcome.code, 2) << c.args[0];
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
    // The marker is still absent after all eight runs, so no refusal ran the task that was due at
    // once.
    EXPECT_FALSE(testsupport::FileExists(marker));
}

}  // namespace
}  // namespace tidewatchtest
