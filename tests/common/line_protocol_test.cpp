// The line-protocol server, the client connection and the finger server,
// talking to each other over loopback.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>
#include <regex>
#include <thread>

#include "common/finger_server.h"
#include "common/profile.h"
#include "common/simple_protocol_server.h"
#include "common/socket_io.h"
#include "common/thread_handles.h"
#include "platform/sockets.h"
#include "support/isolated_settings.h"

namespace {

// Answers 250 with the argument's length and the argument in brackets, returning what Send
// returns; the tests send echo and Echo as well, and both reach this handler.
int Echo(CSimpleProtocolServer& server, const std::string& argument) {
    return server.Send("250 %zu [%s]\r\n", argument.size(), argument.c_str());
}

// Returning 0 marks the command as failed, and the server answers it with the same 500 error as an
// unknown command.
int Refuse(CSimpleProtocolServer&, const std::string&) {
    return 0;
}

// The command table pairs names with handlers and ends with a null pair. The idle timeout is set
// after the base constructor has run, and the destructor stops the server so its thread is done
// before the object goes away.
class TestServer : public CSimpleProtocolServer {
  public:
    TestServer(int socket, int idleSeconds)
        : CSimpleProtocolServer(socket, {{"ECHO", Echo}, {"refuse", Refuse}, {nullptr, nullptr}}) {
        m_nIdleTimeoutSeconds = idleSeconds;
    }
    ~TestServer() override { Stop(); }

  protected:
    void SendWelcome() override { Send("220 ready\r\n"); }
};

// A client connected to a served connection.
class LineProtocol : public ::testing::Test {
  protected:
    // Listens on port 0 so the system picks a free port. The client's connect completes into the
    // backlog of one before accept takes it, so no second thread is needed. The listener is closed
    // once its single connection is taken.
    void Connect(int idleSeconds = 900) {
        int error = 0;
        int listener = platform::ListenTcp("127.0.0.1", 0, 1, error);
        ASSERT_GE(listener, 0) << error;
        ASSERT_TRUE(m_client.Open("127.0.0.1", platform::LocalPort(listener)));
        const int connection = ::accept(listener, nullptr, nullptr);
        platform::CloseSocket(listener);
        ASSERT_GE(connection, 0);
        m_server = std::make_unique<TestServer>(connection, idleSeconds);
        m_server->Start();
        ASSERT_EQ(Reply(), "220 ready");
    }

    // Reads one line of at most 4096 characters with its line end stripped; a placeholder stands
    // for a missing line, so a failed expectation still prints something.
    std::string Reply() {
        std::string line;
        return m_client.ReadString(line, 4096, 10) ? line : "<no line>";
    }

    CSocketIO m_client;
    std::unique_ptr<TestServer> m_server;
};

}  // namespace

TEST_F(LineProtocol, LinesEndAtCrWithOrWithoutLf) {
    Connect();
    m_client.Write("echo a b\r\n");
    EXPECT_EQ(Reply(), "250 3 [a b]");
    m_client.Write("ECHO x\r");
    EXPECT_EQ(Reply(), "250 1 [x]");
    // After the empty lines are skipped, Echo with no argument answers with length 0.
    m_client.Write("\n\r\r\nEcho\r");  // empty lines are skipped
    EXPECT_EQ(Reply(), "250 0 []");
}

// nc and telnet on a pipe end lines with LF alone.
TEST_F(LineProtocol, ALoneLfEndsALineToo) {
    Connect();
    m_client.Write("echo lf\necho crlf\r\n");
    // Both commands came in one write, and each is answered in order.
    EXPECT_EQ(Reply(), "250 2 [lf]");
    EXPECT_EQ(Reply(), "250 4 [crlf]");
}

TEST_F(LineProtocol, UnknownOrFailedCommandsGetTheCommandError) {
    Connect();
    m_client.Write("NOPE arg\r\n");
    EXPECT_EQ(Reply(), "500 'NOPE arg': command not understood");
    m_client.Write("refuse it\r\n");
    EXPECT_EQ(Reply(), "500 'refuse it': command not understood");
}

TEST_F(LineProtocol, TelnetOptionRequestsAreRefusedAndDropped) {
    Connect();
    // IAC WILL ECHO, IAC DO SUPPRESS-GO-AHEAD, then a command with byte 242 in it.
    m_client.Write(
        std::string("\xFF\xFB\x01\xFF\xFD\x03"
                    "ec\xF2ho t\r\n"));
    // Read may return fewer bytes than asked, so the loop runs until six have come; a zero count
    // means the server hung up.
    char answer[6] = {};
    for (size_t got = 0; got < sizeof answer;) {
        const size_t n = m_client.Read(answer + got, sizeof answer - got);
        ASSERT_GT(n, 0u);
        got += n;
    }
    // The six bytes are one three-byte refusal for each request. The byte 242 inside the command
    // is dropped, leaving "echo t".
    EXPECT_EQ(std::string(answer, 6), std::string("\xFF\xFE\x01\xFF\xFC\x03"));
    EXPECT_EQ(Reply(), "250 1 [t]");
}

TEST_F(LineProtocol, LongLinesAreCutAt1023Characters) {
    Connect();
    m_client.Write("echo " + std::string(1995, 'x') + "\r\n");
    // "echo " plus 1995 x's is cut to 1023 characters, so 1023 - 5 = 1018 x's reach the handler.
    EXPECT_EQ(Reply(), "250 1018 [" + std::string(1018, 'x') + "]");
}

TEST_F(LineProtocol, AnIdleConnectionIsDropped) {
    Connect(1);
    std::string line;
    // The idle limit is 1 while the client waits up to 30, so the server's hang-up comes first.
    EXPECT_FALSE(m_client.ReadString(line, 100, 30));  // the server hangs up; no line comes
    EXPECT_FALSE(m_client.Online());
}

TEST_F(LineProtocol, StoppingAServerThatWaitsForInputEndsIt) {
    Connect();
    // The server is blocked waiting for input here, and Stop must still end it.
    m_server->Stop();
    EXPECT_FALSE(m_server->IsRunning());
    std::string line;
    EXPECT_FALSE(m_client.ReadString(line, 100, 10));
}

TEST_F(LineProtocol, ClientReadStringTimesOut) {
    Connect();
    std::string line = "old";
    // A timed-out read leaves the connection open and usable, as the later ECHO shows.
    EXPECT_FALSE(m_client.ReadString(line, 100, 1));  // nothing is sent
    EXPECT_TRUE(m_client.Online());
    m_client.WriteOut("ECHO %d\r\n", 42);
    EXPECT_EQ(Reply(), "250 2 [42]");
}

TEST(SocketIO, ConnectFailuresAreReported) {
    CSocketIO client;
    // A name under .invalid never resolves, so the error code must be set; the second attempt
    // targets a port that was just released.
    EXPECT_FALSE(client.Open("no-such-host.invalid", 25));
    EXPECT_NE(client.GetLastError(), 0);
    int error = 0;
    int listener = platform::ListenTcp("127.0.0.1", 0, 1, error);
    const std::uint16_t port = platform::LocalPort(listener);
    platform::CloseSocket(listener);  // nobody listens there now
    EXPECT_FALSE(client.Open("127.0.0.1", port));
    EXPECT_FALSE(client.Online());
    EXPECT_FALSE(client.Write("x"));
}

namespace {

// Reads until Read returns 0, so the answer is whole only once the server closes the connection.
std::string Finger(std::uint16_t port, const std::string& request) {
    CSocketIO client;
    if (!client.Open("127.0.0.1", port)) return "<no connection>";
    client.Write(request);
    std::string answer;
    char block[256];
    while (size_t n = client.Read(block, sizeof block)) answer.append(block, n);
    return answer;
}

// The server binds in the background. This polls up to 500 times at 10 ms, five seconds in all,
// and returns 0 if no port appears.
std::uint16_t WaitForPort(const CFingerServer& server) {
    for (int i = 0; i < 500 && server.BoundPort() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.BoundPort();
}

}  // namespace

TEST(FingerServer, AnswersItsRequests) {
    CFingerServer server(0);
    const std::uint16_t port = WaitForPort(server);
    ASSERT_NE(port, 0);
    EXPECT_EQ(Finger(port, "status\r\n"), "Scheduler status.\r\n");
    EXPECT_EQ(Finger(port, "tasks\r"), "Scheduler tasks\n");
    // who gets an empty answer, and an empty request gets a date and time stamp ending in a space
    // and CRLF.
    EXPECT_EQ(Finger(port, "who\r"), "");
    EXPECT_TRUE(
        std::regex_match(Finger(port, "\r\n"), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d \r\n)")));
}

TEST(FingerServer, ConcurrentRequestsEachGetTheirOwnAnswer) {
    CFingerServer server(0);
    const std::uint16_t port = WaitForPort(server);
    ASSERT_NE(port, 0);
    std::vector<std::thread> clients;
    std::vector<std::string> answers(8);
    // Each thread copies its own index and writes only its own slot, and all joins finish before
    // any slot is read; odd indices ask for status, even ones for tasks.
    for (size_t i = 0; i < answers.size(); ++i)
        clients.emplace_back([&, i] { answers[i] = Finger(port, i % 2 ? "status\r" : "tasks\r"); });
    for (auto& client : clients) client.join();
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], i % 2 ? "Scheduler status.\r\n" : "Scheduler tasks\n");
}

// A client that sends its request a byte at a time, never ending it, is
// closed once the request's time is up, however often the bytes come.
TEST(FingerServer, ATricklingRequestIsClosedWhenItsTimeIsUp) {
    CFingerServer server(0);
    server.SetRequestLimit(300);
    const std::uint16_t port = WaitForPort(server);
    ASSERT_NE(port, 0);
    CSocketIO client;
    ASSERT_TRUE(client.Open("127.0.0.1", port));
    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        // The && keeps the lambda from reading until data is waiting, and a Read of 0 after data
        // was reported means the server closed; a failed write counts as closed too.
        closed = !client.Write("x", 1) || (client.WaitForReceivedData(100) && [&] {
            char byte = 0;
            return !client.Read(byte);
        }());
    }
    EXPECT_TRUE(closed) << "the server still waits for the end of the request";
}

namespace {

// Thread entry: sleeps in 1 ms steps until the flag behind argument turns true, then returns 0.
unsigned WaitForFlag(void* argument) {
    auto* flag = static_cast<std::atomic<bool>*>(argument);
    while (!flag->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

}  // namespace

TEST(ThreadHandles, TracksWorkersUntilTheyEnd) {
    std::atomic<bool> release{false};
    CThreadHandles handles;
    unsigned long first = 0, second = 0;
    ASSERT_TRUE(handles.CreateThread(WaitForFlag, &release, &first));
    ASSERT_TRUE(handles.CreateThread(WaitForFlag, &release, &second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(handles.IsRunning());
    // A null thread function is refused.
    EXPECT_FALSE(handles.CreateThread(nullptr, nullptr));
    release = true;
    // TerminateAll returns how many workers did not end in time; both were released, so 0.
    EXPECT_EQ(handles.TerminateAll(10000), 0u);
    EXPECT_FALSE(handles.IsRunning());
}

TEST(ThreadHandles, TerminateAllWithNoTimeLetsGoOfRunningWorkers) {
    testsupport::IsolatedSettings settings;
    // Points the error log into the isolated settings directory so the message about the worker
    // can be read back.
    WriteProfileString("System", "ErrorLog", settings.Dir().File("errors.log"));
    // The worker is let go while still running and keeps reading this flag after the test returns,
    // hence static; releasing it at the end lets the worker finish.
    static std::atomic<bool> release{false};  // outlives the workers let go of
    CThreadHandles handles;
    ASSERT_TRUE(handles.CreateThread(WaitForFlag, &release));
    EXPECT_EQ(handles.TerminateAll(0), 1u);
    EXPECT_FALSE(handles.IsRunning());
    EXPECT_NE(testsupport::ReadFile(settings.Dir().File("errors.log")).find("did not end in time"),
              std::string::npos);
    release = true;
}
