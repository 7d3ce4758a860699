/*
 * A task that reads itself from, and writes itself to, a remote service through SOAP calls keyed
 * by its ID. WriteTask sends the whole task as text. ReadTask replaces the local CTask part with
 * the service's copy. Run asks the service to start the task and then reads the task back. Setting
 * a trigger writes the task at once.
 */
#include "scheduler/remote/remote_task.h"

#include "scheduler/tasks/text_wrapper.h"

CRemoteTask::CRemoteTask(const std::string& url, const std::string& password, int timeoutMs)
    : m_client(url, password, timeoutMs) {}

CRemoteTask::CRemoteTask(const CTask& task, const std::string& url, const std::string& password,
                         int timeoutMs)
    : CTask(task), m_client(url, password, timeoutMs) {}

bool CRemoteTask::ReadTask() {
    // ID 0 has nothing on the service to read, so it counts as success and leaves the local state
    // unchanged.
    if (GetID() == 0) return true;
    std::string text;
    if (!m_client.Invoke("ReadTask", {soap::IntParam("lTaskId", GetID())}, text, m_error))
        return false;
    const std::unique_ptr<CTask> read = TaskFromText(text, m_error);
    if (!read) {
        m_error = "the service's task is not readable: " + m_error;
        return false;
    }
    // Only the CTask part is assigned, so the client and m_error stay as they are.
    CTask::operator=(*read);
    return true;
}

bool CRemoteTask::WriteTask() {
    bool written = false;
    const std::vector<soap::Param> params = {soap::IntParam("lTaskId", GetID()),
                                             soap::StringParam("bstrTask", TaskToText(*this))};
    if (!m_client.InvokeBool("WriteTask", params, written, m_error)) return false;
    if (!written) m_error = "the service did not store task " + std::to_string(GetID());
    return written;
}

void CRemoteTask::Run() {
    // A client of its own, as a run may be asked for while another call of
    // this task's client is under way.
    const soap::Client runner = m_client;
    bool started = false;
    if (!runner.InvokeBool("RunTask", {soap::IntParam("lTaskId", GetID())}, started, m_error))
        return;
    if (!started) m_error = "the service did not start task " + std::to_string(GetID());
    // The task is read back whether or not the service started it, so the local state follows the
    // service's.
    ReadTask();
}

void CRemoteTask::SetTrigger(const CBaseTrigger* trigger) {
    CTask::SetTrigger(trigger);
    // WriteTask's result is not passed on. A failure shows only in m_error.
    WriteTask();
}
