#pragma once
// Starts the disk on a download's data from a thread of its own while more
// arrives, so that neither the receiving thread waits for the disk nor the
// sync before the rename finds much left.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/atomic_file.h"

class DownloadWriteback {
  public:
    explicit DownloadWriteback(platform::AtomicFileWriter& writer);
    // Ends the thread (after the write-back it may be starting).
    ~DownloadWriteback();
    DownloadWriteback(const DownloadWriteback&) = delete;
    DownloadWriteback& operator=(const DownloadWriteback&) = delete;

    // Counts bytes written; every few megabytes the thread starts the disk.
    void Wrote(std::size_t bytes);

  private:
    void Run();

    platform::AtomicFileWriter& m_writer;
    std::size_t m_sinceWriteback = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_ending = false;
    std::thread m_thread;
};
