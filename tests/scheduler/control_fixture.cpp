/*
 * Helpers for control-protocol tests read reply lines with a timeout, wait for the server to hang
 * up, and add tasks that never fire. The ControlServer fixture stores the control secret and adds
 * two idle tasks when constructed. Serve must run before Port or Connect, because both use the
 * interface it creates. Every line the interface logs is collected under a mutex.
 */
#include "control_fixture.h"

#include "scheduler/remote/control_secret.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace controltest {

std::string ReadLine(CSocketIO& client, int seconds) {
    std::string line;
    // A line may be up to 1 MiB long.
    return client.ReadString(line, 1 << 20, seconds) ? line : kNoLine;
}

bool WaitClosed(CSocketIO& client, int seconds) {
    std::string line;
    for (;;) {
        // Lines still arriving are dropped. Once a read fails, the result is whether the
        // connection went offline, so a timeout on an open connection gives false.
        if (client.ReadString(line, 1 << 20, seconds)) continue;
        return !client.Online();
    }
}

int AddIdleTask(CScheduler& scheduler, const std::string& description) {
    CTask task;
    task.SetDescription(description);
    COnce later;
    // The single fire time, at the start of 2030, keeps the task idle during tests.
    later.SetNextScheduledTime(COleDateTime(2030, 1, 1, 0, 0, 0));
    task.SetTrigger(&later);
    return scheduler.AddTask(task);
}

ControlServer::ControlServer() {
    std::string error;
    EXPECT_TRUE(StoreControlSecret(kSecret, error)) << error;
    AddIdleTask(m_scheduler, "Back up the documents");
    AddIdleTask(m_scheduler, "Send the weekly report");
}

ControlServer::~ControlServer() {
    // The interface is reset before m_scheduler is destroyed.
    m_interface.reset();  // its connections use the scheduler
}

void ControlServer::Serve(const ControlSettings& settings) {
    m_interface = std::make_unique<CSchedulerInterface>(m_scheduler, settings,
                                                        [this](const std::string& text) {
                                                            std::lock_guard lock(m_logMutex);
                                                            m_log.push_back(text);
                                                        });
    std::string error;
    ASSERT_TRUE(m_interface->Listen("127.0.0.1", 0, error)) << error;
}

std::unique_ptr<CSchedulerComm> ControlServer::Connect(bool logOn) {
    auto client = std::make_unique<CSchedulerComm>();
    EXPECT_TRUE(client->Open("127.0.0.1", Port()));
    EXPECT_EQ(ReadLine(*client), kGreeting);
    // 250 is the reply code that a correct password must earn.
    if (logOn) EXPECT_EQ(client->Command(std::string("PASSWORD ") + kSecret), 250);
    return client;
}

std::vector<std::string> ControlServer::LogLines() {
    std::lock_guard lock(m_logMutex);
    return m_log;
}

}  // namespace controltest
