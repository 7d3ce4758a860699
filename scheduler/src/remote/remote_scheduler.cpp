/*
 * Presents a schedule that lives on a remote service as a local CScheduler, using SOAP calls.
 * ReadScheduler replaces the local copy with the service's schedule, and WriteScheduler sends the
 * whole copy back. Each setter reads, changes the copy, then writes, so the change is made against
 * the latest remote state. m_alive records whether the last read or write worked and m_error holds
 * the last failure text. Single tasks go out through CRemoteTask clients that share this object's
 * URL, password, timeout and certificate file.
 */
#include "scheduler/remote/remote_scheduler.h"

#include "scheduler/tasks/text_wrapper.h"

CRemoteScheduler::CRemoteScheduler(const std::string& url, const std::string& password,
                                   int timeoutMs)
    : m_client(url, password, timeoutMs), m_timeoutMs(timeoutMs) {
    // The remote schedule is loaded at once. A failure does not throw: it leaves m_alive false and
    // m_error set.
    ReadScheduler();
}

void CRemoteScheduler::SetTrustedCertificates(const std::string& file) {
    m_client.SetTrustedCertificates(file);
    // Stored so that the task clients made later by WriteOneTask and CreateTask trust the same
    // certificates.
    m_trustedCertificates = file;
}

bool CRemoteScheduler::ReadScheduler() {
    // Cleared first, so every failing return below leaves the scheduler marked unreachable.
    m_alive = false;
    std::string text;
    if (!m_client.Invoke("Read", {}, text, m_error)) return false;
    const std::unique_ptr<CScheduler> read = SchedulerFromText(text, m_error);
    if (!read) {
        m_error = "the service's schedule is not readable: " + m_error;
        return false;
    }
    // Only the CScheduler part is assigned, so the client, error text and certificate file keep
    // their values.
    CScheduler::operator=(*read);
    m_alive = true;
    return true;
}

bool CRemoteScheduler::WriteScheduler() {
    bool written = false;
    // The scheduler counts as alive only when the call went through and the service answered true.
    m_alive =
        m_client.InvokeBool("Write", {soap::StringParam("bstrScheduler", SchedulerToText(*this))},
                            written, m_error) &&
        written;
    // A call that went through but answered false leaves no error text, so one is supplied here.
    if (!written && m_error.empty()) m_error = "the service did not store the schedule";
    m_changed = m_alive;
    return m_alive;
}

int CRemoteScheduler::Run(int) {
    bool answer = false;
    if (!m_client.InvokeBool("Start", {}, answer, m_error)) return 0;
    CScheduler::Continue();  // the running flag only: the loop runs on the service
    return answer ? 1 : 0;
}

int CRemoteScheduler::Stop(int) {
    bool answer = false;
    if (!m_client.InvokeBool("Stop", {}, answer, m_error)) return 0;
    CScheduler::Stop(0);
    return 1;
}

int CRemoteScheduler::Pause(int) {
    bool answer = false;
    const bool called = m_client.InvokeBool("Pause", {}, answer, m_error);
    // The local running flag is cleared even when the call fails, unlike Stop, which changes
    // nothing locally when its call fails.
    CScheduler::Stop(0);
    return called && answer ? 1 : 0;
}

void CRemoteScheduler::Continue() {
    bool answer = false;
    m_client.InvokeBool("Continue", {}, answer, m_error);
    CScheduler::Continue();
}

int CRemoteScheduler::GetTaskCount() const {
    // Each getter answers from the local copy only after Refresh succeeds, and gives 0 otherwise.
    return Refresh() ? CScheduler::GetTaskCount() : 0;
}
int CRemoteScheduler::IsShowIconsInQuickMenu() const {
    return Refresh() ? CScheduler::IsShowIconsInQuickMenu() : 0;
}
int CRemoteScheduler::IsControlCommandsInQuickMenu() const {
    return Refresh() ? CScheduler::IsControlCommandsInQuickMenu() : 0;
}
int CRemoteScheduler::IsBeep() const {
    return Refresh() ? CScheduler::IsBeep() : 0;
}

void CRemoteScheduler::SetShowIconsInQuickMenu(int value) {
    ReadScheduler();
    CScheduler::SetShowIconsInQuickMenu(value);
    WriteScheduler();
}
void CRemoteScheduler::SetControlCommandsInQuickMenu(int value) {
    ReadScheduler();
    CScheduler::SetControlCommandsInQuickMenu(value);
    WriteScheduler();
}
void CRemoteScheduler::SetBeep(int value) {
    ReadScheduler();
    CScheduler::SetBeep(value);
    WriteScheduler();
}

bool CRemoteScheduler::WriteOneTask(const CTask& task) {
    // A one-off task client with this scheduler's connection details carries the single task to
    // the service.
    CRemoteTask remote(task, m_client.GetUrl(), m_client.GetPassword(), m_timeoutMs);
    remote.SetTrustedCertificates(m_trustedCertificates);
    const bool written = remote.WriteTask();
    if (!written) m_error = remote.GetRemoteError();
    m_changed = written;
    return written;
}

int CRemoteScheduler::AddTask(CTask& task) {
    const int id = CScheduler::AddTask(task);
    // The task is added to the local copy first. When the remote write fails, 0 is returned and
    // m_error holds the task client's error.
    return WriteOneTask(task) ? id : 0;
}

void CRemoteScheduler::SetTask(const CTask& task) {
    // `task` may be the entry that the local SetTask replaces.
    const std::unique_ptr<CTask> copy = task.Clone();
    CScheduler::SetTask(*copy);
    WriteOneTask(*copy);
}

int CRemoteScheduler::DeleteTask(int id) {
    bool answer = false;
    // The service's own DeleteTask is tried first. Only when that call itself fails is the whole
    // schedule read, the task removed locally and the schedule written back.
    if (m_client.InvokeBool("DeleteTask", {soap::IntParam("lTaskId", id)}, answer, m_error)) {
        CScheduler::DeleteTask(id);
        m_changed = answer;
        if (!answer) m_error = "the service has no task " + std::to_string(id) + " to delete";
        return answer ? 1 : 0;
    }
    m_changed = false;
    if (!ReadScheduler()) return 0;
    const int deleted = CScheduler::DeleteTask(id);
    // True only when the write worked and the local delete found the task.
    m_changed = WriteScheduler() && deleted;
    return m_changed ? 1 : 0;
}

std::unique_ptr<CRemoteTask> CRemoteScheduler::CreateTask() const {
    auto task =
        std::make_unique<CRemoteTask>(m_client.GetUrl(), m_client.GetPassword(), m_timeoutMs);
    task->SetTrustedCertificates(m_trustedCertificates);
    return task;
}

bool CRemoteScheduler::SetRemoteSchedulerPassword(const std::string& current,
                                                  const std::string& next) {
    // The copy carries the current password, so m_client keeps the old password until the service
    // accepts the change.
    soap::Client client = m_client;
    client.SetPassword(current);
    bool answer = false;
    const std::vector<soap::Param> params = {soap::StringParam("bstrPassword", current),
                                             soap::StringParam("bstrNewPassword", next)};
    if (!client.InvokeBool("SetPassword", params, answer, m_error) || !answer) return false;
    m_client.SetPassword(next);
    // Read again with the new password, so the local copy and m_alive reflect the new credentials.
    ReadScheduler();
    return true;
}

int CRemoteScheduler::Save() {
    return WriteScheduler() ? 1 : 0;
}

// The name is ignored: saving always writes to the service.
int CRemoteScheduler::SaveAs(const std::string&) {
    return Save();
}
