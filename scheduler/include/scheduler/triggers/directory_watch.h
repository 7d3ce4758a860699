#pragma once
// One inotify instance shared by every directory trigger of the process.
// A subscription watches a directory (and, on request, the directories
// under it) for a set of inotify events; Poll reads what has arrived
// without waiting and tells each subscription whether it saw anything.
#include <cstdint>
#include <string>

namespace sched {

class DirectoryWatch {
  public:
    // False when the directory cannot be watched.
    bool Open(const std::string& directory, bool subtree, std::uint32_t events);
    // Drops the watches; false when the kernel refused to remove one.
    bool Close();
    bool IsOpen() const { return m_id != 0; }
    // True when an event for this subscription arrived since the last call
    // (reads pending events without waiting; a queue overflow counts as a
    // change for everyone and renews the watches).
    bool TakeChange();
    // Whether a change is noted for this subscription, from the events read
    // so far (TakeChange or TakeEvents); it stays noted.
    bool HasChange();
    // Readable while events wait on the shared instance (-1 while no
    // directory is watched), and the reading of them into the subscriptions: the
    // scheduler's loop wakes on it.
    static int EventDescriptor();
    static void TakeEvents();

    DirectoryWatch() = default;
    ~DirectoryWatch() { Close(); }
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  private:
    bool ReadChange(bool take);

    std::uint64_t m_id = 0;
};

}  // namespace sched
