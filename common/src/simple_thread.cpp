/*
 * Runs Go on its own thread. Start resets the stop and finished events before launching. Stop asks
 * for shutdown, waits up to the stop timeout, forces a stop if needed, then joins.
 */
#include "common/simple_thread.h"

CSimpleThread::~CSimpleThread() {
    Stop();
}

bool CSimpleThread::Start() {
    if (m_running.load()) return false;
    if (m_thread.joinable()) m_thread.join();  // an earlier run has ended
    m_stopEvent.Reset();
    m_finished.Reset();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSimpleThread::Run() {
    Go();
    m_running = false;
    m_finished.Set();
}

void CSimpleThread::Stop() {
    InitiateShutdown();
    if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id()) return;
    if (!m_finished.Wait(m_nStopTimeoutMs)) ForceStop();
    m_thread.join();
}
