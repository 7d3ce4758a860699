// What the control listener does with clients that ask too much: too many
// connections, long lines, trickling bytes, Telnet negotiation, a stop.
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "control_fixture.h"
#include "platform/sockets.h"

namespace controltest {
namespace {

using ControlLimits = ControlServer;

TEST_F(ControlLimits, ConnectionsOverTheLimitAreRefusedAtOnce) {
    ControlSettings settings;
    settings.maxConnections = 2;
    Serve(settings);
    const auto first = Connect();
    const auto second = Connect();
    CSchedulerComm third;
    ASSERT_TRUE(third.Open("127.0.0.1", Port()));
    EXPECT_EQ(ReadLine(third), "421 Too many connections");
    EXPECT_TRUE(WaitClosed(third));
    EXPECT_EQ(m_interface->RefusedCount(), 1u);

    // A place that comes free is served again.
    first->LogOff();
    ASSERT_TRUE(Eventually([&] { return m_interface->ConnectionCount() == 1; }));
    const auto again = Connect();
    EXPECT_EQ(again->Command("NOOP"), 250);
}

TEST_F(ControlLimits, ALineOverTheLimitEndsTheConnection) {
    ControlSettings settings;
    settings.maxLineBytes = 4096;
    Serve(settings);
    const auto client = Connect();
    const std::string longest(4096, 'a');
    EXPECT_EQ(client->Command(longest), 500);
    EXPECT_EQ(client->Lines().front(), "500 '" + longest + "': command not understood");
    // Without a line end, so that the server has read all there is when it
    // closes, and the reply is not lost to a reset.
    ASSERT_TRUE(client->Write(std::string(4097, 'b')));
    EXPECT_EQ(ReadLine(*client), "500 Line too long");
    EXPECT_TRUE(WaitClosed(*client));
}

TEST_F(ControlLimits, AMegabyteLineIsCutShortAndTheServerGoesOn) {
    Serve();
    int error = 0;
    int raw = platform::ConnectTcp("127.0.0.1", Port(), error);
    ASSERT_GE(raw, 0) << error;
    // The server stops reading after 4 KB: most of this never goes out.
    std::thread writer(
        [raw] { platform::SendAll(raw, std::string(1 << 20, 'x').data(), 1 << 20); });
    EXPECT_TRUE(Eventually([&] { return m_interface->ConnectionCount() == 0; }));
    writer.join();
    platform::CloseSocket(raw);
    EXPECT_EQ(Connect(true)->Command("LIST"), 250);
}

// One byte now and then, never a whole line: the time-out counts from the
// last complete line, not from the last byte.
TEST_F(ControlLimits, ATricklingClientEndsAtTheIdleTimeOut) {
    ControlSettings settings;
    settings.idleTimeoutSeconds = 2;
    Serve(settings);
    int error = 0;
    int raw = platform::ConnectTcp("127.0.0.1", Port(), error);
    ASSERT_GE(raw, 0) << error;
    constexpr int kMostBytes = 600;  // a minute of trickling at most
    bool ended = false;
    for (int i = 0; i < kMostBytes && !ended; ++i) {
        ended = !platform::SendAll(raw, "N", 1);
        if (platform::WaitReadable(raw, 100, nullptr) != platform::WaitResult::Ready) continue;
        char reply[256];
        ended = ended || ::recv(raw, reply, sizeof reply, 0) <= 0;  // the greeting, or the end
    }
    platform::CloseSocket(raw);
    EXPECT_TRUE(ended);
}

// After QUIT the server reads what the client still sends, so that the
// reply is not lost to a reset, but only for a moment in all: a client that
// goes on trickling bytes does not keep the connection's thread.
TEST_F(ControlLimits, AClientTricklingAfterQuitIsLetGo) {
    Serve();
    const auto client = Connect();
    EXPECT_EQ(client->Command("QUIT"), 250);
    constexpr int kMostBytes = 300;  // a minute of trickling at most
    int sent = 0;
    while (sent < kMostBytes && m_interface->ConnectionCount() != 0 && client->Write("N")) {
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(m_interface->ConnectionCount(), 0u) << sent << " bytes trickled";
}

TEST_F(ControlLimits, TelnetNegotiationIsRefusedAndNotACommand) {
    Serve();
    const auto client = Connect();
    // IAC DO ECHO, IAC WILL SUPPRESS-GO-AHEAD, inside and before a command.
    const std::string request = "\xff\xfd\x01NO\xff\xfb\x03OP\r\n";
    ASSERT_TRUE(client->Write(request));
    EXPECT_EQ(ReadLine(*client),
              "\xff\xfc\x01\xff\xfe\x03"
              "250 Ok");
}

TEST_F(ControlLimits, ShuttingDownEndsEveryConnection) {
    Serve();
    const auto idle = Connect();
    const auto waiting = Connect();
    ASSERT_TRUE(waiting->Write("PASSWORD wrong\r\n"));  // sits in its delay
    const std::uint16_t port = Port();
    m_interface.reset();
    EXPECT_TRUE(WaitClosed(*idle));
    EXPECT_TRUE(WaitClosed(*waiting));
    CSchedulerComm late;
    EXPECT_FALSE(late.Open("127.0.0.1", port));
}

}  // namespace
}  // namespace controltest
