/*
 * Takes a snapshot of the running processes and hands them out one at a time. SnapShot clears the
 * list and rewinds the cursor, so each new snapshot restarts the walk.
 */
#include "common/process_list.h"

#include "platform/processes.h"

std::unique_ptr<CProcessList> CProcessList::Create() {
    return std::make_unique<CProcessList>();
}

bool CProcessList::SnapShot() {
    m_processes.clear();
    m_nCursor = 0;
    for (auto& info : platform::ListProcesses())
        m_processes.push_back({info.pid, std::move(info.executable), std::move(info.commandName)});
    return !m_processes.empty();
}

const CProcess* CProcessList::GetNextProcess() {
    return m_nCursor < m_processes.size() ? &m_processes[m_nCursor++] : nullptr;
}
