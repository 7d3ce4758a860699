// tidewatch's control port under abuse from this machine: a thousand
// connections at once, megabyte lines, binary garbage, clients that send a
// byte a second, wrong passwords in a loop. The schedule must go on firing,
// memory stay bounded, and nothing change without the password.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "control_daemon_fixture.h"
#include "platform/sockets.h"
#include "scheduler/remote/scheduler_comm.h"

namespace controltest {
namespace {

using tidewatchtest::CountOf;
using tidewatchtest::Eventually;

constexpr int kCrowd = 1000;
constexpr int kLoadSeconds = 30;

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int ConnectNonBlocking(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socket;
}

struct CrowdOutcome {
    int greeted = 0;
    int refused = 0;
};

// Opens kCrowd connections at once and reads each one's first line.
CrowdOutcome Crowd(std::uint16_t port) {
    std::vector<pollfd> sockets;
    for (int i = 0; i < kCrowd; ++i) sockets.push_back({ConnectNonBlocking(port), POLLIN, 0});
    CrowdOutcome outcome;
    std::vector<bool> answered(sockets.size(), false);
    int open = kCrowd;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kLoadSeconds);
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        if (::poll(sockets.data(), sockets.size(), 1000) <= 0) continue;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (answered[i] || sockets[i].revents == 0) continue;
            char line[128] = {};
            const ssize_t n = ::recv(sockets[i].fd, line, sizeof line - 1, 0);
            if (n < 0 && errno == EAGAIN) continue;
            answered[i] = true;
            sockets[i].events = 0;
            --open;
            if (std::string(line).rfind("250 ", 0) == 0) ++outcome.greeted;
            if (std::string(line).rfind("421 ", 0) == 0) ++outcome.refused;
        }
    }
    for (const pollfd& socket : sockets) ::close(socket.fd);
    return outcome;
}

// One abusive client: connects, does its thing, hangs up.
void Abuse(std::uint16_t port, int kind, int seed) {
    int error = 0;
    int socket = platform::ConnectTcp("127.0.0.1", port, error);
    if (socket < 0) return;
    std::mt19937 random(static_cast<unsigned>(seed));
    switch (kind) {
        case 0:  // a megabyte line
            platform::SendAll(socket, std::string(1 << 20, 'L').data(), 1 << 20);
            break;
        case 1: {  // binary garbage
            std::string garbage(64 * 1024, '\0');
            for (char& c : garbage) c = static_cast<char>(random());
            platform::SendAll(socket, garbage.data(), garbage.size());
            break;
        }
        case 2:  // a byte a second, for ten seconds
            for (int i = 0; i < 10; ++i) {
                if (!platform::SendAll(socket, "S", 1)) break;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            break;
        default: {  // wrong passwords, and commands without a log-on
            const std::string tries =
                "PASSWORD guess1\r\nSTOP\r\nPASSWORD guess2\r\nPASSWORD kwrz\r\nDELETE "
                "1\r\nQUIT\r\n";
            platform::SendAll(socket, tries.data(), tries.size());
            char sink[4096];
            while (platform::WaitReadable(socket, kLoadSeconds * 1000, nullptr) ==
                       platform::WaitResult::Ready &&
                   ::recv(socket, sink, sizeof sink, 0) > 0) {
            }
        }
    }
    platform::CloseSocket(socket);
}

// ID, enabled and description of each task in a --list table: what a
// run does not change.
std::vector<std::string> TasksOf(const std::string& listing) {
    std::vector<std::string> tasks;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
        if (word.size() >= 3) tasks.push_back(word[0] + " " + word[1] + " " + word.back());
    }
    return tasks;
}

using ControlLoad = ControlledTidewatch;

TEST_F(ControlLoad, AbuseChangesNothingAndTheScheduleGoesOn) {
    SetPassword();
    const std::string ticks = AddTickingTask();
    Save(m_schedulePath);
    StartDaemon();
    const auto listed = TasksOf(Run({"--list", m_schedulePath}).output);
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_TRUE(Eventually([&] { return CountOf(testsupport::ReadFile(ticks), "tick") >= 1; }));
    const long residentBefore = ResidentKilobytes(m_daemon);

    const CrowdOutcome crowd = Crowd(m_controlPort);
    EXPECT_LE(crowd.greeted, 64);
    EXPECT_GT(crowd.refused, 0);

    const int ticksBefore = CountOf(testsupport::ReadFile(ticks), "tick");
    std::vector<std::thread> abusers;
    for (int i = 0; i < 24; ++i) abusers.emplace_back(Abuse, m_controlPort, i % 4, i);
    // While they are at it, the schedule fires.
    EXPECT_TRUE(Eventually(
        [&] { return CountOf(testsupport::ReadFile(ticks), "tick") >= ticksBefore + 3; }));
    for (std::thread& abuser : abusers) abuser.join();

    // A rightful client is served again once the crowd has gone.
    bool served = false;
    for (int attempt = 0; attempt < 30 && !served; ++attempt) {
        CSchedulerComm client;
        if (!client.Open("127.0.0.1", m_controlPort)) break;
        if (client.GetResult() == 250 &&
            client.Command(std::string("PASSWORD ") + kPassword) == 250) {
            served = client.Command("LIST") == 250 && client.GetResult() == 250 &&
                     client.Lines().front() == "250 ==== " + std::string(59, '=');
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));  // a place frees within a second
    }
    EXPECT_TRUE(served);
    EXPECT_NE(Finger("status").find("Scheduler running."), std::string::npos);
    EXPECT_EQ(TasksOf(Run({"--list", m_schedulePath}).output), listed);
    EXPECT_TRUE(Says(m_output, "wrong control password"));
    const long residentAfter = ResidentKilobytes(m_daemon);
    EXPECT_LT(residentAfter - residentBefore, 256L * 1024) << residentBefore << " kB before";
    EXPECT_EQ(::kill(m_daemon, 0), 0);
}

}  // namespace
}  // namespace controltest
