// The event-log action writing to a syslog socket of the test's own (no
// journald runs here): the datagrams it sends are read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/profile.h"
#include "scheduler/actions/nt_event_log.h"
#include "support/isolated_settings.h"
#include "support/syslog_socket.h"

namespace {

using testsupport::SyslogSocket;

class EventLogAction : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        ASSERT_TRUE(m_socket.Bound());
    }
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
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
        const std::optional<std::string> datagram = m_socket.Receive();
        ASSERT_TRUE(datagram) << c.text;
        EXPECT_EQ(datagram->substr(0, c.priority.size()), c.priority) << *datagram;
        const std::string tag = " Nightly_Backup[" + std::to_string(getpid()) + "]: ";
        EXPECT_NE(datagram->find(tag + c.message), std::string::npos) << *datagram;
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
    testsupport::ScopedEnv nobody("ORVANDEL_SYSLOG_SOCKET", m_settings.Dir().File("nobody"));
    CNTEventLog unheard = Event(4, "lost");
    unheard.Run();
    EXPECT_EQ(unheard.GetRawResult(), CNTEventLog::kFailure);
    EXPECT_NE(ErrorLog().find("syslog (" + m_settings.Dir().File("nobody") + ")"),
              std::string::npos)
        << ErrorLog();
}

}  // namespace
