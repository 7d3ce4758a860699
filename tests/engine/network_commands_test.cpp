// The network commands as macro lines: Ping on loopback and in a private
// network namespace, OpenWebPage with a stand-in xdg-open on PATH,
// NotecasterMessage read by a socket of the test, dial-up against
// NetworkManager's stand-in, and the browser-cache commands.
#include <sys/stat.h>

#include "common/profile.h"
#include "support/datagram_receiver.h"
#include "support/silent_network.h"
#include "support/system_bus_mock.h"
#include "value_commands_fixture.h"

namespace {

// Adds reading of the run's error log to the value-command fixture, so a test can check a line's
// result and print the log when the check fails.
class NetworkCommands : public ValueCommands {
  protected:
    // Returns an empty string while no error log exists, so a test that expects no errors can
    // compare with "" even if nothing was ever written.
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? testsupport::ReadFile(File("error.log"))
                                                          : "";
    }
    // Searches the whole file rather than its last entry, so a message matches whatever date stamp
    // or prefix precedes it, and a match may come from any line run so far in the test.
    bool Logged(const std::string& text) const {
        return ErrorLog().find(text) != std::string::npos;
    }
};

// A stand-in xdg-open, alone on PATH with the shell's directories, that
// writes its arguments to a file and exits with VESK_OPEN_EXIT.
class StandInOpener {
  public:
    // Members are built in declaration order, so m_record is filled before m_recordEnv reads it.
    // The bin directory comes first on PATH, so the script is found before any other xdg-open, and
    // /usr/bin and /bin still supply sh and printf.
    explicit StandInOpener(const testsupport::TempDir& dir)
        : m_record(dir.File("opened.txt")),
          m_path("PATH", dir.File("bin") + ":/usr/bin:/bin"),
          m_recordEnv("VESK_OPENED_FILE", m_record) {
        // The result of mkdir is not checked; a failure shows up later, when no record is written.
        mkdir(dir.File("bin").c_str(), 0755);
        const std::string script = dir.File("bin/xdg-open");
        // printf writes each argument on its own line and `>` replaces the previous record. The
        // exit code comes from VESK_OPEN_EXIT and is 0 when that is unset; with VESK_OPEN_EXIT=3
        // the script exits 3.
        testsupport::WriteFile(script,
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VESK_OPENED_FILE\"\n"
                               "exit \"${VESK_OPEN_EXIT:-0}\"\n");
        // Without the execute bit the file could not be run as xdg-open.
        chmod(script.c_str(), 0755);
    }
    // What the last run received, one argument a line; empty when none ran.
    std::string Opened() const {
        // The text is empty when no run has happened since construction or since the last Forget.
        return testsupport::FileExists(m_record) ? testsupport::ReadFile(m_record) : "";
    }
    // Removing the record means the next Opened shows only what a later run wrote.
    void Forget() const { std::remove(m_record.c_str()); }

  private:
    std::string m_record;
    testsupport::ScopedEnv m_path;
    testsupport::ScopedEnv m_recordEnv;
};

}  // namespace

TEST_F(NetworkCommands, PingStoresTheReplyOnlyWhenAsked) {
    for (const char* name :
         {ovvar::kResponder, ovvar::kDestination, ovvar::kTtl, ovvar::kMilliseconds}) {
        ASSERT_FALSE(Defined(name));
    }
    ASSERT_TRUE(Run("Ping(127.0.0.1, 30000)")) << ErrorLog();
    EXPECT_FALSE(Defined(ovvar::kResponder));
    ASSERT_TRUE(Run("Ping(localhost, 30000, false)")) << ErrorLog();
    EXPECT_FALSE(Defined(ovvar::kResponder));
    ASSERT_TRUE(Run("Ping(localhost, 30000, True)")) << ErrorLog();
    EXPECT_EQ(Var(ovvar::kResponder), "127.0.0.1");
    EXPECT_EQ(Var(ovvar::kDestination), "127.0.0.1");
    EXPECT_GT(std::stoi(Var(ovvar::kTtl)), 0);
    EXPECT_GE(std::stoi(Var(ovvar::kMilliseconds)), 0);
    EXPECT_EQ(ErrorLog(), "");
}

// RunInSilentNetwork returns false and fills `why` when it cannot set up the network, and the test
// is then skipped. A ping without an answer returns 0 but leaves m_macro OK: it is a false result,
// not a macro error.
TEST_F(NetworkCommands, PingFailuresAreLoggedAsText) {
    std::string why;
    const bool ran = testsupport::RunInSilentNetwork(
        [this] {
            EXPECT_EQ(Run(std::string("Ping(") + testsupport::kSilentAddress + ", 200, TRUE)"), 0);
            EXPECT_TRUE(m_macro.IsOk());
            EXPECT_FALSE(Defined(ovvar::kResponder));
            EXPECT_TRUE(Logged("Ping: no answer from 127.0.0.1")) << ErrorLog();
            // A host name full of conversions reaches the log as written.
            EXPECT_EQ(Run("Ping(\"%s%n%x%s\", 200)"), 0);
            EXPECT_TRUE(Logged("cannot resolve \"%s%n%x%s\"")) << ErrorLog();
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

// The record holds a single line, which shows the URL reached xdg-open as one argument, with its
// blank, `?` and `&` unchanged.
TEST_F(NetworkCommands, OpenWebPageHandsTheUrlToXdgOpen) {
    const StandInOpener opener(m_settings.Dir());
    ASSERT_TRUE(Run("OpenWebPage(\"http://127.0.0.1:8080/a page?x=1&y=2\")")) << ErrorLog();
    EXPECT_EQ(opener.Opened(), "http://127.0.0.1:8080/a page?x=1&y=2\n");

    // xdg-open's own failure is the answer.
    opener.Forget();
    // The variable is set after the opener exists, so the run inherits it. The script exits 3, the
    // command returns 0, and the log names that exit code.
    testsupport::ScopedEnv failing("VESK_OPEN_EXIT", "3");
    EXPECT_EQ(Run("OpenWebPage(\"http://127.0.0.1/\")"), 0);
    EXPECT_EQ(opener.Opened(), "http://127.0.0.1/\n");
    EXPECT_TRUE(Logged("OpenWebPage: xdg-open found no program to open it (exit code 3)"))
        << ErrorLog();
}

// Each case must be refused before xdg-open starts; the empty record at the end shows that none of
// the four reached it.
TEST_F(NetworkCommands, OpenWebPageRefusesTextThatIsNotAUrl) {
    const StandInOpener opener(m_settings.Dir());
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"OpenWebPage(\"\")", "no URL was given"},
        {"OpenWebPage(\"-h\")", "starts with \"-\""},
        {"OpenWebPage(\"--version\")", "starts with \"-\""},
        {"OpenWebPage(%URL)", "contains a line break"},
    };
    // The value holds CR LF, so the fourth case checks the expanded text of a variable rather than
    // a literal.
    COVEngine::SaveVariable("%URL", "http://127.0.0.1/\r\nInjected: 1");
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(Logged(c.logged)) << c.line << "\n" << ErrorLog();
    }
    EXPECT_EQ(opener.Opened(), "");
}

// PATH holds only the test directory, which has no xdg-open, so the lookup fails.
TEST_F(NetworkCommands, OpenWebPageWithoutXdgOpenIsAClearFalse) {
    testsupport::ScopedEnv path("PATH", m_settings.Dir().Path());
    EXPECT_EQ(Run("OpenWebPage(\"http://127.0.0.1/\")"), 0);
    EXPECT_TRUE(Logged("xdg-open is not installed")) << ErrorLog();
}

// Both commands return 0 and still leave the macro OK; the explanation appears only in the log.
TEST_F(NetworkCommands, BrowserCacheCommandsSayThereIsNone) {
    for (const char* line : {"PurgeCache()", "PurgeHistory()"}) {
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
    EXPECT_TRUE(Logged("PurgeCache: there is no shared browser cache or history on Linux"));
    EXPECT_TRUE(Logged("PurgeHistory: there is no shared browser cache or history on Linux"));
}

// The port is taken from the Notecaster section of the profile. The `<n>` tag becomes a newline,
// and the datagram ends in a NUL. The explicit length of 20 (8 + 1 + 10 characters, plus the NUL)
// keeps that trailing '\0' in the expected string.
TEST_F(NetworkCommands, NotecasterMessageSendsTheDatagramInline) {
    const testsupport::DatagramReceiver receiver;
    ASSERT_TRUE(WriteProfileInt("Notecaster", "Port", receiver.Port()));
    ASSERT_TRUE(Run("NotecasterMessage(localhost,\"At first<n>checkpoint\")")) << ErrorLog();
    const std::optional<std::string> datagram = receiver.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(*datagram, std::string("At first\ncheckpoint\0", 20));
}

// With no connection in the mock, InternetDial() fails with the autodial error. After "office" is
// added, an unknown name still fails, while "office" and "Default" both succeed.
TEST_F(NetworkCommands, DialUpThroughNetworkManager) {
    testsupport::SystemBusMock bus(true);
    ASSERT_FALSE(bus.Address().empty());
    EXPECT_EQ(Run("InternetDial()"), 0);
    EXPECT_TRUE(Logged("Error during autodial: 0x00000002")) << ErrorLog();
    const std::string office = bus.AddNetworkConnection("office", false);
    EXPECT_EQ(Run("InternetDial(home)"), 0);
    EXPECT_TRUE(Logged("Error during dial: 0x00000002")) << ErrorLog();
    EXPECT_TRUE(Logged("no connection named \"home\"")) << ErrorLog();
    for (const char* line : {"InternetDial(office)", "InternetDial(Default)",
                             "IsInternetConnected()", "InternetHangup()"})
        EXPECT_TRUE(Run(line)) << line << "\n" << ErrorLog();
    // There are two calls, both for what AddNetworkConnection returned: one for "office" and one
    // for "Default". Each call is followed by two "/" arguments.
    EXPECT_EQ(bus.NetworkManagerCalls("ActivateConnection"), office + " / /\n" + office + " / /\n");
    // Setting the mock's State property to 20 makes IsInternetConnected return 0 afterwards.
    ASSERT_TRUE(bus.SetNetworkManagerProperty("State", 'u', "20"));
    EXPECT_EQ(Run("IsInternetConnected()"), 0);
}
