#pragma once
// CRemoteScheduler: a schedule that lives on a remote schedule service. It
// reads the whole schedule from the service before each query and writes it
// back after each change; start, stop, pause, continue and delete go to the
// service. The local copy is what the last read brought. No call throws:
// readers answer false or 0 when the service could not be reached, setters
// leave the local copy as changed, and GetRemoteError() says why.
//
// Used from one thread; each call blocks until answered or timed out.
#include <memory>
#include <string>

#include "scheduler/remote/remote_task.h"
#include "scheduler/remote/soap_client.h"
#include "scheduler/tasks/scheduler.h"

class CRemoteScheduler : public CScheduler {
  public:
    // Reads the schedule at once (IsAlive tells whether that worked).
    CRemoteScheduler(const std::string& url, const std::string& password,
                     int timeoutMs = soap::kDefaultTimeoutMs);

    // Whether the last read or write of the whole schedule succeeded.
    bool IsAlive() const { return m_alive; }
    const std::string& GetRemoteError() const { return m_error; }
    // Whether the last change (a task or the schedule written, a task
    // deleted) reached the service and was taken.
    bool LastChangeSucceeded() const { return m_changed; }
    void SetTrustedCertificates(const std::string& file);

    // The whole schedule from and to the service. A reply that does not
    // decode (DataLength disagreeing with the bytes, another kind of
    // object) is refused and leaves the local copy as it was.
    bool ReadScheduler();
    bool WriteScheduler();

    int Run(int beep = 1) override;
    int Stop(int beep = 1) override;
    int Pause(int beep = 1) override;
    void Continue() override;

    int GetTaskCount() const override;
    int IsShowIconsInQuickMenu() const override;
    int IsControlCommandsInQuickMenu() const override;
    int IsBeep() const override;
    void SetShowIconsInQuickMenu(int value) override;
    void SetControlCommandsInQuickMenu(int value) override;
    void SetBeep(int value) override;

    // The local operation, then the task goes to the service with one
    // WriteTask. AddTask returns the new ID, or 0 when the service did not
    // take the task (the local copy keeps it).
    int AddTask(CTask& task) override;
    void SetTask(const CTask& task) override;
    // Deleted on the service; when the call itself fails, by reading,
    // deleting locally and writing the whole schedule.
    int DeleteTask(int id) override;
    // A new task bound to the same service and password.
    std::unique_ptr<CRemoteTask> CreateTask() const;

    // Changes the service's password; later calls use the new one.
    bool SetRemoteSchedulerPassword(const std::string& current, const std::string& next);

    // The schedule is the service's: saving writes it there, and there is
    // nothing to close here.
    int Save() override;
    int SaveAs(const std::string& path) override;
    void Close() override {}

  private:
    // Reads before a query on a const object: the local copy is a cache.
    bool Refresh() const { return const_cast<CRemoteScheduler*>(this)->ReadScheduler(); }
    bool WriteOneTask(const CTask& task);

    soap::Client m_client;
    int m_timeoutMs;
    std::string m_trustedCertificates;
    bool m_alive = false;
    bool m_changed = false;
    std::string m_error;
};
