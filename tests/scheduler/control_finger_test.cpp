// The scheduler's finger service: its answers, and Debian's finger client
// asking it on port 79 of a network the test makes for itself.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "control_fixture.h"
#include "platform/sockets.h"
#include "scheduler/remote/scheduler_finger_server.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace controltest {
namespace {

// This exit code from the forked child means no network namespace or loopback could be had. The
// codes 3 and 4 mark other failures.
constexpr int kNoNamespace = 77;

// Sends the request once, then collects replies until none come within kReplySeconds or the server
// closes. A failed connection gives the text <no connection>.
std::string Ask(std::uint16_t port, const std::string& request) {
    int error = 0;
    int socket = platform::ConnectTcp("127.0.0.1", port, error);
    if (socket < 0) return "<no connection>";
    platform::SendAll(socket, request.data(), request.size());
    std::string answer;
    char buffer[1024];
    while (platform::WaitReadable(socket, kReplySeconds * 1000, nullptr) ==
           platform::WaitResult::Ready) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    platform::CloseSocket(socket);
    return answer;
}

bool WaitBound(const CFingerServer& server) {
    return Eventually([&] { return server.BoundPort() != 0; });
}

TEST(SchedulerFinger, AnswersEachRequest) {
    CScheduler scheduler;
    AddIdleTask(scheduler, "Back up the documents");
    // Port 0 takes any free port, which is then read back with BoundPort.
    CSchedulerFingerServer server(scheduler, 0);
    ASSERT_TRUE(WaitBound(server));
    struct Case {
        const char* request;
        const char* answer;  // null: any answer that ends as given
        const char* ending;
    };
    const std::string tasks =
        "Scheduler tasks\nID   Description\r\n"
        "==== ===========================================================\r\n"
        "   1 Back up the documents\r\n";
    // When a case's answer is null, only the ending is checked, and the reply must be longer than
    // that ending.
    const Case cases[] = {
        {"status\r\n", "Scheduler status.\r\nScheduler stopped.\r\n", nullptr},
        {"Tasks\r\n", tasks.c_str(), nullptr},
        {"/W TASKS\r\n", tasks.c_str(), nullptr},
        {"who\r\n", "", nullptr},
        {"\r\n", nullptr, " \r\nQuorvane Scheduler\r\n"},
    };
    for (const Case& c : cases) {
        const std::string answer = Ask(server.BoundPort(), c.request);
        if (c.answer != nullptr) EXPECT_EQ(answer, c.answer) << c.request;
        if (c.ending != nullptr)
            EXPECT_TRUE(answer.size() > std::strlen(c.ending) && answer.ends_with(c.ending))
                << answer;
    }
    // Once the scheduler is emptied, the task list becomes the No tasks line.
    scheduler.Empty();
    EXPECT_EQ(Ask(server.BoundPort(), "tasks\r\n"), "Scheduler tasks\nNo tasks\r\n");
}

// A new network namespace starts with lo down, so this reads its flags, adds IFF_UP and writes
// them back. If the socket call fails, the first ioctl fails too and the result is false.
bool LoopbackUp() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
    ::close(socket);
    return up;
}

// The child has a network of its own, where port 79 is free to take.
int FingerInOwnNetwork(const std::string& outputPath) {
    // A plain unshare needs privilege. Unsharing a user namespace along with it lets an
    // unprivileged process make the network namespace.
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return kNoNamespace;
    if (!LoopbackUp()) return kNoNamespace;
    CScheduler scheduler;
    AddIdleTask(scheduler, "Back up the documents");
    // Running the scheduler is what makes the status request answer Scheduler running.
    scheduler.Run(0);
    CSchedulerFingerServer server(scheduler, kDefaultFingerPort);
    if (!WaitBound(server)) return 3;
    const std::string command =
        "(timeout 30 finger tasks@127.0.0.1; timeout 30 finger -l "
        "status@127.0.0.1) > '" +
        outputPath + "' 2>&1";
    // The finger client's output goes to the file either way, so the parent can show it when the
    // code is 4.
    return std::system(command.c_str()) == 0 ? 0 : 4;
}

TEST(SchedulerFinger, DebiansFingerClientOnPort79) {
    testsupport::TempDir dir;
    const std::string output = dir.File("finger.txt");
    // Forking keeps the unshare out of the test process, which stays in the host network.
    const int code =
        testsupport::WaitChild(testsupport::ForkChild([&] { return FingerInOwnNetwork(output); }));
    if (code == kNoNamespace) GTEST_SKIP() << "no network namespace can be made here";
    ASSERT_EQ(code, 0) << testsupport::ReadFile(output);
    const std::string said = testsupport::ReadFile(output);
    EXPECT_NE(said.find("   1 Back up the documents"), std::string::npos) << said;
    EXPECT_NE(said.find("Scheduler running."), std::string::npos) << said;
}

}  // namespace
}  // namespace controltest
