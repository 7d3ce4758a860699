// The event-log action writing to a syslog socket of the test's own (no
// journald runs here): the datagrams it sends are read back.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/profile.h"
#include "scheduler/actions/nt_event_log.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/syslog_socket.h"

namespace {

using testsupport::SyslogSocket;

class EventLogAction : public ::testing::Test {
  protected:
    // Fails the test early if the error log setting cannot be written or the socket did not bind.
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        ASSERT_TRUE(m_socket.Bound());
    }
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        // Returns "" when the file does not exist, so a run that logged nothing compares equal to
        // "".
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    // Every event shares source "Nightly Backup", category 7 and id 4100. The space in the source
    // becomes "_" in the syslog tag checked below.
    static CNTEventLog Event(std::uint16_t severity, const std::string& text) {
        CNTEventLog action;
        action.SetSource("Nightly Backup");
        action.SetSeverity(severity);
        action.SetCategoryId(7);
        action.SetEventId(4100);
        action.SetLogString(text);
        return action;
    }

    testsupport::IsolatedSettings m_settings;
    // Initialisers run in declaration order. m_path needs m_settings, the socket binds at m_path,
    // and the environment variable then points the action at that socket.
    std::string m_path = m_settings.Dir().File("log");
    SyslogSocket m_socket{m_path};
    testsupport::ScopedEnv m_chosen{"ORVANDEL_SYSLOG_SOCKET", m_path};
};

// Each event type has its syslog priority (facility "user"); the source is
// the tag, category and id lead the text, control characters become blanks.
TEST_F(EventLogAction, EventsReachSyslogWithTheirPriority) {
    struct Case {
        std::uint16_t severity;
        std::string server;
        std::string text;
        std::string priority;
        std::string message;
    };
    // Each priority is facility user (1) times 8 plus the syslog level: "<11>" is 8 + 3 and "<14>"
    // is 8 + 6. Servers "localhost" and "." are treated as local, like "".
    const std::vector<Case> cases = {
        {1, "", "disk full", "<11>", "[7:4100] disk full"},
        {2, "localhost", "two\nlines", "<12>", "[7:4100] two lines"},
        {4, ".", "done", "<14>", "[7:4100] done"},
        {0, "", "ok", "<13>", "[7:4100] ok"},
        {8, "", "granted", "<13>", "[7:4100] granted"},
        {16, "", "denied", "<12>", "[7:4100] denied"},
    };
    for (const Case& c : cases) {
        CNTEventLog action = Event(c.severity, c.text);
        action.SetServer(c.server);
        action.Run();
        EXPECT_EQ(action.GetRawResult(), CNTEventLog::kSuccess) << c.text;
        EXPECT_EQ(action.GetLastResult(), 0u) << c.text;
        EXPECT_EQ(action.GetLastResultAsString(), "Success") << c.text;
        // Each Run sends one datagram, read here in order.
        const std::optional<std::string> datagram = m_socket.Receive();
        ASSERT_TRUE(datagram) << c.text;
        EXPECT_EQ(datagram->substr(0, c.priority.size()), c.priority) << *datagram;
        const std::string tag = " Nightly_Backup[" + std::to_string(getpid()) + "]: ";
        EXPECT_NE(datagram->find(tag + c.message), std::string::npos) << *datagram;
        // The message closes the datagram, so nothing follows the text.
        EXPECT_EQ(datagram->substr(datagram->size() - c.message.size()), c.message);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// What cannot be logged fails with the documented line and its reason, and
// sends nothing.
TEST_F(EventLogAction, EventsThatCannotBeLoggedFailClearly) {
    struct Case {
        std::string name;
        std::string server;
        std::string source;
        std::uint16_t severity;
        std::string reason;
    };
    // A remote server, an empty source and severity 3 are each refused.
    const std::vector<Case> cases = {
        {"remote", "eventhost", "Backup", 1, "another computer"},
        {"no source", "", "", 1, "no source"},
        {"severity", "", "Backup", 3, "severity 3 is no event type"},
    };
    for (const Case& c : cases) {
        CNTEventLog action = Event(c.severity, "text");
        action.SetServer(c.server);
        action.SetSource(c.source);
        action.Run();
        EXPECT_EQ(action.GetRawResult(), CNTEventLog::kFailure) << c.name;
        EXPECT_EQ(action.GetLastResultAsString(), "Error") << c.name;
        const std::string line =
            "Error during Log to NT event log. Server: " + c.server + " Source: " + c.source + " (";
        EXPECT_NE(ErrorLog().find(line), std::string::npos) << c.name << "\n" << ErrorLog();
        EXPECT_NE(ErrorLog().find(c.reason), std::string::npos) << c.name;
    }
    // Pointing the socket variable at a path where nothing listens makes sending fail, and the
    // error names that path.
    testsupport::ScopedEnv nobody("ORVANDEL_SYSLOG_SOCKET", m_settings.Dir().File("nobody"));
    CNTEventLog unheard = Event(4, "lost");
    unheard.Run();
    EXPECT_EQ(unheard.GetRawResult(), CNTEventLog::kFailure);
    EXPECT_NE(ErrorLog().find("syslog (" + m_settings.Dir().File("nobody") + ")"),
              std::string::npos)
        << ErrorLog();
}

// Where journald runs the event goes to the journal through libsystemd,
// with its fields. A private mount namespace puts a socket of the test's
// own where the journal's is: nothing reaches the machine's journal.
TEST(EventLogJournal, EventsReachTheJournalWithTheirFields) {
    constexpr int kNoNamespace = 77;
    constexpr const char* kJournalDirectory = "/run/systemd/journal";
    // The work runs in a forked child, so the new mount namespace and the tmpfs over /run affect
    // only the child.
    const pid_t child = testsupport::ForkChild([&] {
        // Making the root mount recursively private keeps the tmpfs mount from propagating out of
        // the child's namespace. Any failure here becomes a skip in the parent.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/run", "tmpfs", 0, "size=1m") != 0)
            return kNoNamespace;
        // Codes 10 to 14 tell which step failed; the parent reads them from the child's exit
        // status.
        if (mkdir("/run/systemd", 0755) != 0 || mkdir(kJournalDirectory, 0755) != 0) return 10;
        const SyslogSocket journal(std::string(kJournalDirectory) + "/socket");
        if (!journal.Bound()) return 11;
        // With the variable unset, the action uses the journal instead of a socket path.
        unsetenv("ORVANDEL_SYSLOG_SOCKET");
        CNTEventLog action;
        action.SetSource("Backup");
        action.SetSeverity(1);
        action.SetCategoryId(7);
        action.SetEventId(4100);
        action.SetLogString("disk full");
        action.Run();
        if (action.GetRawResult() != CNTEventLog::kSuccess) return 12;
        const std::optional<std::string> datagram = journal.Receive();
        if (!datagram) return 13;
        // Each field is matched with its trailing newline, so "EVENT_ID=4100" cannot match a
        // longer value. PRIORITY=3 is the same level as "<11>" for severity 1 in the syslog test.
        for (const char* field : {"MESSAGE=disk full\n", "PRIORITY=3\n",
                                  "SYSLOG_IDENTIFIER=Backup\n", "EVENT_SOURCE=Backup\n",
                                  "EVENT_SEVERITY=1\n", "EVENT_CATEGORY=7\n", "EVENT_ID=4100\n"})
            if (datagram->find(field) == std::string::npos) return 14;
        return 0;
    });
    const int code = testsupport::WaitChild(child);
    if (code == kNoNamespace)
        GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(code, 0);
}

}  // namespace
