#pragma once
// CRemoteTask: a task that lives on a remote schedule service. It archives
// as a plain CTask; ReadTask and WriteTask move it over the wire, and Run
// runs it there. No call throws: failures come back as false with a reason
// in GetRemoteError().
#include <string>

#include "scheduler/remote/soap_client.h"
#include "scheduler/tasks/task.h"

class CRemoteTask : public CTask {
  public:
    CRemoteTask(const std::string& url, const std::string& password,
                int timeoutMs = soap::kDefaultTimeoutMs);
    // A copy of `task` bound to the service.
    CRemoteTask(const CTask& task, const std::string& url, const std::string& password,
                int timeoutMs = soap::kDefaultTimeoutMs);

    void SetRemoteTaskPassword(const std::string& password) { m_client.SetPassword(password); }
    void SetTrustedCertificates(const std::string& file) { m_client.SetTrustedCertificates(file); }

    // Replaces this task with the service's task of the same ID (ID 0 reads
    // nothing and succeeds); on failure this task is left as it was.
    bool ReadTask();
    // Sends this task under its ID; the service's answer.
    bool WriteTask();
    // Runs the task on the service, then reads it back.
    void Run() override;
    // Sets the trigger here and writes the task.
    void SetTrigger(const CBaseTrigger* trigger) override;

    const std::string& GetRemoteError() const { return m_error; }

  private:
    soap::Client m_client;
    std::string m_error;
};
