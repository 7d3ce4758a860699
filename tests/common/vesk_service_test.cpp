// The module-service client against a stand-in service on loopback (the real
// service is not part of this system).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "common/vesk_service_connection.h"
#include "platform/sockets.h"

namespace {

// Answers each command from a table, then closes the connection; records
// what it was sent.
class StandInService {
  public:
    // Listens on port 0 so the system picks a free port, which LocalPort reads back; the serving
    // thread starts last, after the listener and port are set.
    explicit StandInService(std::map<std::string, std::string> replies)
        : m_replies(std::move(replies)) {
        int error = 0;
        m_listener = platform::ListenTcp("127.0.0.1", 0, 4, error);
        m_port = platform::LocalPort(m_listener);
        m_thread = std::thread([this] { Serve(); });
    }
    // Setting m_stop ends the wait in Serve, and the thread is joined before the listener is
    // closed so the listener stays open while the thread may still wait on it.
    ~StandInService() {
        m_stop.Set();
        m_thread.join();
        platform::CloseSocket(m_listener);
    }

    std::uint16_t Port() const { return m_port; }
    // Requests in arrival order, filled by the serving thread.
    std::vector<std::string> m_received;

  private:
    void Serve() {
        // Any result other than Ready, the stop event included, ends the loop.
        while (platform::WaitReadable(m_listener, -1, &m_stop) == platform::WaitResult::Ready) {
            int connection = ::accept(m_listener, nullptr, nullptr);
            std::string request;
            char byte = 0;
            while (::recv(connection, &byte, 1, 0) == 1 && byte != '\0') request += byte;
            m_received.push_back(request);
            const auto reply = m_replies.find(request);
            // Requests not in the table get text the client cannot parse.
            const std::string text = reply != m_replies.end() ? reply->second : "not xml at all";
            platform::SendAll(connection, text.data(), text.size());
            // One reply per connection, then close, so a client must connect again for each query.
            platform::CloseSocket(connection);
        }
    }

    std::map<std::string, std::string> m_replies;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    platform::Event m_stop;
    std::thread m_thread;
};

// Replies are looked up by exact request text, so these strings must match what the client sends
// byte for byte.
const std::string kVersionCommand =
    "<ServiceCommands><Command>QUERY VERSIONSTATE</Command></ServiceCommands>";
const std::string kLockCommand =
    "<ServiceCommands><Command>QUERY LOCKSTATE</Command></ServiceCommands>";
const std::string kModulesCommand =
    "<ServiceCommands><Command>QUERY MODULES</Command></ServiceCommands>";
const std::string kLock = "<ServiceCommands><Command>LOCK key-1</Command></ServiceCommands>";
const std::string kUnlock = "<ServiceCommands><Command>UNLOCK key-1</Command></ServiceCommands>";

}  // namespace

TEST(VeskServiceConnection, ReadsVersionLockStateAndModules) {
    // The version reply carries a NUL and more bytes after the XML; the client is expected to read
    // only up to the NUL.
    StandInService service({
        {kVersionCommand,
         std::string("<Results><ServiceVersion><ProductType>Pro</ProductType><Version>4.1</Version>"
                     "<Machine>host</Machine><Build>Release</Build><BuildNumber>77</BuildNumber>"
                     "</ServiceVersion></Results>") +
             '\0' + "trailing bytes are ignored"},
        {kLockCommand, "<Results><LockState>Locked</LockState></Results>"},
        {kModulesCommand,
         "<Results><Module><Name>Mail</Name></Module><Module><Name>FTP</Name></Module></Results>"},
        {kLock, "<Results/>"},
        {kUnlock, "<Results><ErrorCode>12</ErrorCode><ErrorMsg>Wrong key</ErrorMsg></Results>"},
    });
    CVeskServiceConnection client;
    client.SetHostName("127.0.0.1");
    client.SetPort(service.Port());

    ASSERT_TRUE(client.QueryVersionStatus()) << client.GetLastErrorText();
    EXPECT_EQ(client.GetVersion().m_strProductType, "Pro");
    EXPECT_EQ(client.GetVersion().m_strBuildNumber, "77");
    std::string state;
    ASSERT_TRUE(client.QueryLockStatus(state));
    EXPECT_EQ(state, "Locked");
    ASSERT_TRUE(client.QueryModules());
    std::vector<std::string> names;
    for (auto* module = client.GetFirstModule(); module != nullptr; module = client.GetNextModule())
        names.push_back(module->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"Mail", "FTP"}));
    // An empty <Results/> counts as success, while the unlock reply's ErrorCode 12 and ErrorMsg
    // make that call fail and set the last error.
    EXPECT_TRUE(client.LockService("key-1"));
    EXPECT_FALSE(client.UnlockService("key-1"));
    EXPECT_EQ(client.GetLastError(), 12);
    EXPECT_EQ(client.GetLastErrorText(), "Wrong key");
    EXPECT_EQ(service.m_received.size(), 5u);  // one connection a query
}

TEST(VeskServiceConnection, BadRepliesAndNoServiceAreErrors) {
    StandInService service({{kLockCommand, "<Results><Nothing/></Results>"}});
    CVeskServiceConnection client;
    client.SetHostName("127.0.0.1");
    client.SetPort(service.Port());
    EXPECT_FALSE(client.QueryVersionStatus());  // "not xml at all"
    // An unparseable reply is reported with this text.
    EXPECT_EQ(client.GetLastErrorText(), "Bad Response");
    std::string state = "kept";
    // The lock-state reply is XML but has no LockState, so the call fails and leaves the output as
    // it was.
    EXPECT_FALSE(client.QueryLockStatus(state));
    EXPECT_EQ(state, "kept");

    // Binding and then closing a listener gives a port with nothing behind it, so the connection
    // is refused and a nonzero error recorded.
    int error = 0;
    int unused = platform::ListenTcp("127.0.0.1", 0, 1, error);
    const std::uint16_t closedPort = platform::LocalPort(unused);
    platform::CloseSocket(unused);
    client.SetPort(closedPort);
    EXPECT_FALSE(client.QueryModules());
    EXPECT_NE(client.GetLastError(), 0);
}
