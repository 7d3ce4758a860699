/*
 * Counts the bytes a download writes. Every kWritebackBytes (8 MiB) it wakes a worker thread,
 * which calls StartWriteback on the writer. The thread starts in the constructor, wakes at least
 * every kLongestSleep to check its flags, and is joined in the destructor.
 */
#include "download_writeback.h"

#include <chrono>

namespace {

constexpr std::size_t kWritebackBytes = std::size_t{8} << 20;
// The thread looks at its flags at least this often, woken or not.
constexpr auto kLongestSleep = std::chrono::seconds(1);

}  // namespace

DownloadWriteback::DownloadWriteback(platform::AtomicFileWriter& writer)
    : m_writer(writer), m_thread([this] { Run(); }) {}

DownloadWriteback::~DownloadWriteback() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DownloadWriteback::Wrote(std::size_t bytes) {
    m_sinceWriteback += bytes;
    if (m_sinceWriteback < kWritebackBytes) return;
    m_sinceWriteback = 0;
    {
        std::lock_guard lock(m_mutex);
        m_due = true;
    }
    m_wake.notify_one();
}

void DownloadWriteback::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        m_wake.wait_for(lock, kLongestSleep, [this] { return m_due || m_ending; });
        // A timeout with nothing due just loops, which rechecks m_ending.
        if (!m_due) continue;
        m_due = false;
        // The lock is released during the write-back, so a Wrote call that sets m_due does not
        // wait on the disk.
        lock.unlock();
        m_writer.StartWriteback();
        lock.lock();
    }
}
