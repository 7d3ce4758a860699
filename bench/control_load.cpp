// Load on a control port: clients that log on and repeat one command as
// fast as replies come back.
//
//   bench_control_load <port> <password> <clients> <seconds> <command>
//
// Prints the commands answered per second over all clients. A LIST is
// counted when its "250 Done" has been read.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/remote/scheduler_comm.h"

namespace {

constexpr int kArguments = 6;

// One command and its whole reply; false when the connection failed.
bool Exchange(CSchedulerComm& client, const std::string& command) {
    int code = client.Command(command);
    if (command != "LIST") return code != CSchedulerComm::kFailedReply;
    while (code == 250 && client.Lines().back() != "250 Done") code = client.GetResult();
    return code == 250;
}

void Client(std::uint16_t port, const std::string& password, const std::string& command,
            std::chrono::steady_clock::time_point end, std::atomic<long>& answered) {
    CSchedulerComm client;
    if (!client.Open("127.0.0.1", port) || client.GetResult() != 250 ||
        client.Command("PASSWORD " + password) != 250) {
        std::fprintf(stderr, "a client could not log on\n");
        return;
    }
    while (std::chrono::steady_clock::now() < end && Exchange(client, command)) ++answered;
    client.LogOff();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != kArguments) {
        std::fprintf(stderr, "usage: %s <port> <password> <clients> <seconds> <command>\n",
                     argv[0]);
        return 2;
    }
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const std::string password = argv[2];
    const int clients = std::atoi(argv[3]);
    const int seconds = std::atoi(argv[4]);
    const std::string command = argv[5];
    std::atomic<long> answered{0};
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(Client, port, password, command, end, std::ref(answered));
    for (std::thread& thread : threads) thread.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", static_cast<double>(answered.load()) / elapsed);
    return 0;
}
