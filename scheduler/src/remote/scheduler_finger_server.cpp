/*
 * Answers finger requests about a scheduler. An empty request gets the date, the time and a name
 * line. "status" tells whether the scheduler is running, and "tasks" lists task IDs with
 * descriptions folded onto one line. A leading "/W" or "/w" and the spaces after it are removed
 * first, and the words are matched without regard to case. Any other request gets no reply.
 */
#include "scheduler/remote/scheduler_finger_server.h"

#include <ctime>

#include "common/logging.h"
#include "common/text_case.h"
#include "common/white_space.h"
#include "scheduler/tasks/scheduler.h"

namespace {

// "MM/DD/YY HH:MM:SS" splits into the short date and the time.
constexpr std::size_t kDateLength = 8;
// Skips the eight date characters and the space after them.
constexpr std::size_t kTimeStart = 9;
// Keeps "HH:MM" and drops the seconds.
constexpr std::size_t kTimeWithoutSecondsLength = 5;

}  // namespace

CSchedulerFingerServer::CSchedulerFingerServer(CScheduler& scheduler, std::uint16_t port,
                                               std::string address)
    : CFingerServer(port, std::move(address)), m_scheduler(scheduler) {}

CSchedulerFingerServer::~CSchedulerFingerServer() {
    // The request threads call CommandHandler: they end before this object.
    StopAndJoinRequests();
}

void CSchedulerFingerServer::CommandHandler(const std::string& fullRequest) {
    // A client asked for the long form ("/W") gets the same answers.
    std::string request = fullRequest;
    if (request.rfind("/W", 0) == 0 || request.rfind("/w", 0) == 0) request.erase(0, 2);
    // Removes leading spaces. A request made only of spaces becomes empty and gets the date reply.
    request.erase(0, request.find_first_not_of(' ') == std::string::npos
                         ? request.size()
                         : request.find_first_not_of(' '));
    if (request.empty()) {
        const std::string stamp = FormatLogStamp(std::time(nullptr));
        printfs("%s %s \r\n", stamp.substr(0, kDateLength).c_str(),
                stamp.substr(kTimeStart, kTimeWithoutSecondsLength).c_str());
        printfs("Quorvane Scheduler\r\n");
    } else if (EqualsNoCase(request, "status")) {
        printfs("Scheduler status.\r\n");
        printfs(m_scheduler.IsRunning() ? "Scheduler running.\r\n" : "Scheduler stopped.\r\n");
    } else if (EqualsNoCase(request, "tasks")) {
        SendTasks();
    }
}

void CSchedulerFingerServer::SendTasks() {
    printfs("Scheduler tasks\n");
    const auto tasks = m_scheduler.GetTaskDescriptions();
    if (tasks.empty()) {
        printfs("No tasks\r\n");
        return;
    }
    printfs("ID   Description\r\n");
    printfs("==== ===========================================================\r\n");
    for (const auto& [id, description] : tasks)
        if (!printfs("%4d %s\r\n", id, OnOneLine(description).c_str())) return;
}
