// The control protocol as a client meets it: one session through every
// command and reply, the log-on that guards the schedule, wrong passwords.
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/password_scramble.h"
#include "control_fixture.h"
#include "platform/event.h"
#include "platform/registry_store.h"
#include "platform/sockets.h"
#include "scheduler/remote/control_secret.h"

namespace controltest {
namespace {

// One line the client sends, without its line end, and every reply line it must produce, in order;
// an empty list sends the line and reads nothing.
struct Exchange {
    std::string line;
    std::vector<std::string> replies;
};

// Sends each line and reads exactly the replies listed; nothing more may
// come before the final QUIT's reply.
void Converse(CSchedulerComm& client, const std::vector<Exchange>& session) {
    // ASSERT_* inside this void helper only leaves Converse on the first mismatch, so the calling
    // test goes on to its own checks after a failed exchange.
    for (const Exchange& exchange : session) {
        // The "\r\n" is added here, which is why session lines are written without a line end.
        ASSERT_TRUE(client.Write(exchange.line + "\r\n"));
        for (const std::string& expected : exchange.replies)
            ASSERT_EQ(ReadLine(client), expected) << "after " << exchange.line;
    }
}

using ControlProtocol = ControlServer;

TEST_F(ControlProtocol, ASessionThroughEveryCommand) {
    Serve();
    // The scheduler is started before the session, so the first START answers "already running"
    // and the first STOP succeeds.
    m_scheduler.Run(0);
    const auto client = Connect();
    // Commands match in any letter case ("noop", "list", "Stop"). LOGON is answered but grants
    // nothing, and a wrong password leaves the session usable. Each refused START, STOP, PAUSE or
    // DELETE gives two lines, a reason and then "command not understood"; both are listed so the
    // second is not taken for the next command's reply.
    const std::vector<Exchange> session = {
        {"NOOP", {"250 Ok"}},
        {"noop", {"250 Ok"}},
        {"HELP", {"500 Sorry, no help available."}},
        {"frobnicate the tasks", {"500 'frobnicate the tasks': command not understood"}},
        {"LIST", {"530 Log on first: PASSWORD <password>"}},
        {"STOP", {"530 Log on first: PASSWORD <password>"}},
        {"DELETE 1", {"530 Log on first: PASSWORD <password>"}},
        {"LOGON admin", {"250 admin... successful"}},
        {"PASSWORD wrong", {"502 Validation failed.  Wrong Password"}},
        {"PASSWORD KWRZ", {"502 Validation failed.  Wrong Password"}},
        {"NOOP", {"250 Ok"}},
        {std::string("password ") + kSecret, {"250 admin has been logged on!"}},
        {"list",
         {"250 ID   Description",
          "250 ==== ===========================================================",
          "250    1 Back up the documents", "250    2 Send the weekly report", "250 Done"}},
        {"START", {"501 Scheduler already running", "500 'START': command not understood"}},
        {"STOP", {"250 Scheduler stopped"}},
        {"Stop", {"501 Scheduler is not running", "500 'Stop': command not understood"}},
        {"PAUSE", {"501 Scheduler is not running", "500 'PAUSE': command not understood"}},
        {"start", {"250 Scheduler started"}},
        {"PAUSE", {"250 Scheduler paused"}},
        {"DELETE", {"500 No task with the ID ''", "500 'DELETE': command not understood"}},
        {"DELETE 7", {"500 No task with the ID '7'", "500 'DELETE 7': command not understood"}},
        {"DELETE -1", {"500 No task with the ID '-1'", "500 'DELETE -1': command not understood"}},
        {"DELETE 1", {"250 Task deleted"}},
        {"LIST",
         {"250 ID   Description",
          "250 ==== ===========================================================",
          "250    2 Send the weekly report", "250 Done"}},
        {"CREDITS",
         {"250-Core development team", "250 The Tidewatch team (scheduler and remote control)"}},
        {"QUIT", {"250 Logging off"}},
    };
    Converse(*client, session);
    // After "250 Logging off" the server closes the connection.
    EXPECT_TRUE(WaitClosed(*client));
    // Of the fixture's two tasks, only task 1 was deleted in the session.
    EXPECT_EQ(m_scheduler.GetTaskCount(), 1);
}

TEST_F(ControlProtocol, CommandsBeforeTheLogOnChangeNothing) {
    Serve();
    m_scheduler.Run(0);
    const auto client = Connect();
    // The replies are ignored; only the scheduler's own state is checked. "LOGON root" and a wrong
    // password are included to show that neither opens the guarded commands.
    for (const char* line : {"STOP", "PAUSE", "DELETE 1", "DELETE 2", "LOGON root", "PASSWORD x"})
        client->Command(line);
    EXPECT_TRUE(m_scheduler.IsRunning());
    EXPECT_EQ(m_scheduler.GetTaskCount(), 2);
}

TEST_F(ControlProtocol, StateChangesReachTheScheduler) {
    Serve();
    m_scheduler.Run(0);
    // Connect(true) yields a client already past the log-on: STOP here gets 250, where a fresh
    // client gets 530.
    const auto client = Connect(true);
    EXPECT_EQ(client->Command("STOP"), 250);
    EXPECT_FALSE(m_scheduler.IsRunning());
    EXPECT_EQ(client->Command("START"), 250);
    EXPECT_TRUE(m_scheduler.IsRunning());
    // PAUSE also makes IsRunning report false.
    EXPECT_EQ(client->Command("PAUSE"), 250);
    EXPECT_FALSE(m_scheduler.IsRunning());
}

TEST_F(ControlProtocol, AnEmptyScheduleHasNoTasksToList) {
    // The schedule is emptied before serving, so LIST finds nothing at all.
    m_scheduler.Empty();
    Serve();
    const auto client = Connect(true);
    EXPECT_EQ(client->Command("LIST"), 500);
    // An empty schedule gets one 500 line, with no header or "250 Done".
    EXPECT_EQ(client->Lines(), std::vector<std::string>{"500 No tasks"});
}

// A description with a line break must not end the reply line early.
TEST_F(ControlProtocol, ListedDescriptionsStayOnTheirLine) {
    // The description holds CR LF, a bare CR, and a "250 Done" that would end the reply early if
    // sent as is.
    AddIdleTask(m_scheduler, "first\r\n250 Done\rsecond");
    Serve();
    const auto client = Connect(true);
    ASSERT_TRUE(client->Write("LIST\r\n"));
    std::vector<std::string> lines;
    // The loop also stops on kNoLine, so a reply that never ends cannot keep it reading.
    for (std::string line = ReadLine(*client); line != "250 Done" && line != kNoLine;
         line = ReadLine(*client))
        lines.push_back(line);
    // Each CR and each LF becomes one space: "first\r\n250 Done\rsecond" turns into "first  250
    // Done second". ID 3 follows the fixture's two tasks. Had the line been split, the loop would
    // have stopped at the injected "250 Done".
    EXPECT_EQ(lines.back(), "250    3 first  250 Done second");
}

TEST_F(ControlProtocol, WrongPasswordsAreLoggedWithThePeer) {
    Serve();
    const auto client = Connect();
    EXPECT_EQ(client->Command("PASSWORD guess"), 502);
    const auto log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    // The log line names the peer's address followed by its port.
    EXPECT_NE(log[0].find("127.0.0.1:"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("wrong control password"), std::string::npos) << log[0];
}

// A guesser gains nothing by opening new connections: its address is
// counted across them, until a right password clears the count.
TEST_F(ControlProtocol, WrongPasswordsCountByAddressAcrossConnections) {
    Serve();
    // This first connection is a temporary that ends with its statement; its guess is still
    // counted against the address.
    EXPECT_EQ(Connect()->Command("PASSWORD first-guess"), 502);
    const auto second = Connect();
    EXPECT_EQ(second->Command("PASSWORD second-guess"), 502);
    // The right password clears the count for this address.
    EXPECT_EQ(second->Command(std::string("PASSWORD ") + kSecret), 250);
    // A new connection after the clear starts again at 1.
    EXPECT_EQ(Connect()->Command("PASSWORD third-guess"), 502);
    const auto log = LogLines();
    std::vector<std::string> counts;
    for (const std::string& line : log)
        if (const auto at = line.find("wrong control password ("); at != std::string::npos)
            counts.push_back(line.substr(at + 24, line.find(')', at) - at - 24));
    EXPECT_EQ(counts, (std::vector<std::string>{"1 from this address", "2 from this address",
                                                "1 from this address"}));
}

// Without a stored secret nothing logs on: not an empty password, not the
// old clients' word.
TEST_F(ControlProtocol, NoSecretNoLogOn) {
    // The stored secret is removed before serving, so the server starts without one.
    ASSERT_EQ(platform::registry::DeleteValue(platform::registry::Hive::CurrentUser,
                                              kControlSettingsKey, "Password"),
              platform::kErrorSuccess);
    Serve();
    const auto client = Connect();
    // A PASSWORD with nothing after it is refused as wrong, not taken as a match with an empty
    // secret.
    EXPECT_EQ(client->Command("PASSWORD"), 502);
    EXPECT_EQ(client->Command("PASSWORD KWRZ"), 502);
    // 530 shows that neither attempt logged the client on.
    EXPECT_EQ(client->Command("LIST"), 530);
}

TEST_F(ControlProtocol, TheOldClientsWordOnlyWhenAllowed) {
    ControlSettings settings;
    settings.allowLegacyPassword = true;
    Serve(settings);
    const auto client = Connect();
    // With the setting on, the old clients' word logs on, given here in lower case.
    EXPECT_EQ(client->Command("PASSWORD kwrz"), 250);
    EXPECT_EQ(client->Command("LIST"), 250);
}

TEST_F(ControlProtocol, TheClientReadsWholeReplies) {
    Serve();
    const auto client = Connect(true);
    // CREDITS sends a "250-" continuation line and then a "250 " line; Command collects both as
    // one reply.
    EXPECT_EQ(client->Command("CREDITS"), 250);
    EXPECT_EQ(client->Lines().size(), 2u);
    EXPECT_EQ(client->Command("HELP"), 500);
    client->LogOff();
    EXPECT_FALSE(client->Online());
    // Once logged off, Command fails without a server reply and returns kFailedReply.
    EXPECT_EQ(client->Command("NOOP"), CSchedulerComm::kFailedReply);
}

TEST(ControlClient, ReplyLineCodes) {
    struct Case {
        const char* line;
        int code;
        bool last;
    };
    // "421" alone is a whole last line. Too few digits ("25"), a non-digit ("2x0") or an empty
    // line give 500.
    for (const Case& c :
         {Case{"250 Ok", 250, true}, Case{"250-Core", 250, false}, Case{"421", 421, true},
          Case{"25", 500, true}, Case{"2x0 Ok", 500, true}, Case{"", 500, true}}) {
        // `last` starts as the opposite of the expected value, so the check proves ReplyLineCode
        // sets it.
        bool last = !c.last;
        EXPECT_EQ(ReplyLineCode(c.line, last), c.code) << c.line;
        EXPECT_EQ(last, c.last) << c.line;
    }
}

// A server that sends a continuation line now and then never ends its
// reply: the client gives up when the reply's time is over.
TEST(ControlClient, AReplyThatNeverEndsFailsWithinItsTime) {
    int error = 0;
    // Port 0 makes the system pick a free port, which LocalPort reads back below.
    int listener = platform::ListenTcp("127.0.0.1", 0, 1, error);
    ASSERT_GE(listener, 0) << error;
    platform::Event done;
    std::thread server([&] {
        int connection = ::accept(listener, nullptr, nullptr);
        // A "250-" line every 200 ms keeps the reply open; the loop ends once done is set or a
        // send fails.
        while (connection >= 0 && !done.Wait(200) &&
               platform::SendAll(connection, "250-more\r\n", 10)) {
        }
        platform::CloseSocket(connection);
    });
    CSchedulerComm client;
    ASSERT_TRUE(client.Open("127.0.0.1", platform::LocalPort(listener)));
    constexpr int kReplySeconds = 2;
    const auto start = std::chrono::steady_clock::now();
    // The reply gets 2 seconds in all. If each line restarted the time, the 200 ms lines would
    // keep GetResult waiting indefinitely, which the 30-second bound below would catch.
    EXPECT_EQ(client.GetResult(kReplySeconds), CSchedulerComm::kFailedReply);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "the whole reply, not each line, has the time";
    // done is set and the client closed before the join, so the server thread leaves its loop; the
    // listener is closed only after that.
    done.Set();
    client.Close();
    server.join();
    platform::CloseSocket(listener);
}

TEST(ControlSecret, StoredScrambledAndCheckedExactly) {
    // The secret is stored in the isolated settings, not the user's own.
    testsupport::IsolatedSettings settings;
    std::string error;
    EXPECT_FALSE(VerifyControlSecret(""));
    std::string loaded;
    // With nothing stored, loading fails and the error points to the --set-control-password
    // switch.
    EXPECT_FALSE(LoadControlSecret(loaded, error));
    EXPECT_NE(error.find("--set-control-password"), std::string::npos) << error;

    ASSERT_TRUE(StoreControlSecret("open sesame", error)) << error;
    platform::registry::Value stored;
    ASSERT_EQ(platform::registry::QueryValue(platform::registry::Hive::CurrentUser,
                                             kControlSettingsKey, "Password", stored),
              platform::kErrorSuccess);
    // The stored value never holds the plain text, and it begins with '<'.
    EXPECT_EQ(stored.data.find("sesame"), std::string::npos);
    EXPECT_EQ(stored.data.front(), '<');

    struct Case {
        const char* offered;
        bool accepted;
    };
    // Only the exact text is accepted: a change of case, a missing or added character, an empty
    // string, and the stored scrambled form itself are all refused.
    for (const Case& c :
         {Case{"open sesame", true}, Case{"Open sesame", false}, Case{"open sesam", false},
          Case{"open sesame ", false}, Case{"", false}, Case{stored.data.c_str(), false}})
        EXPECT_EQ(VerifyControlSecret(c.offered), c.accepted) << c.offered;

    // An empty password and one longer than kMaxPasswordLength are both refused.
    EXPECT_FALSE(StoreControlSecret("", error));
    EXPECT_FALSE(StoreControlSecret(std::string(kMaxPasswordLength + 1, 'x'), error));
    EXPECT_TRUE(VerifyControlSecret("open sesame"));  // a refused change keeps the old one
}

TEST(ControlSecret, SecretsMatchOnlyWhole) {
    EXPECT_TRUE(SecretsMatch("abc", "abc"));
    EXPECT_FALSE(SecretsMatch("abc", ""));
    // Two empty secrets do not match, so an empty stored value cannot be met.
    EXPECT_FALSE(SecretsMatch("", ""));
    // Even equal secrets of 40 characters do not match.
    EXPECT_FALSE(SecretsMatch(std::string(40, 'a'), std::string(40, 'a')));
    // Strings that agree in their first 32 characters but differ in length do not match.
    EXPECT_FALSE(SecretsMatch(std::string(32, 'a') + "b", std::string(32, 'a')));
}

TEST(ControlSettingsStore, OutOfRangeValuesFallBackToDefaults) {
    testsupport::IsolatedSettings isolated;
    namespace store = platform::registry;
    const auto set = [](const char* name, std::uint32_t value) {
        store::SetValue(store::Hive::CurrentUser, kControlSettingsKey, name,
                        store::Value::DWord(value));
    };
    set("MaxConnections", 0);
    set("MaxLineBytes", 10);
    set("AllowLegacyPassword", 2);
    // Each out-of-range value (0 connections, a 10-byte line limit, a flag of 2) is replaced by
    // its default; the flag falls back to off.
    ControlSettings settings = LoadControlSettings();
    EXPECT_EQ(settings.maxConnections, ControlSettings::kDefaultMaxConnections);
    EXPECT_EQ(settings.maxLineBytes, ControlSettings::kDefaultMaxLineBytes);
    EXPECT_FALSE(settings.allowLegacyPassword);
    set("MaxConnections", 5);
    set("MaxLineBytes", 512);
    set("AllowLegacyPassword", 1);
    // Values in range are taken as stored.
    settings = LoadControlSettings();
    EXPECT_EQ(settings.maxConnections, 5u);
    EXPECT_EQ(settings.maxLineBytes, 512u);
    EXPECT_TRUE(settings.allowLegacyPassword);
}

}  // namespace
}  // namespace controltest
