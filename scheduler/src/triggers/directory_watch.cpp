/*
 * Shares one non-blocking inotify descriptor among all DirectoryWatch objects, each owning a
 * Subscription keyed by id in a process-wide map. Open adds watches for a directory, and for its
 * subdirectories when asked. Drain reads queued events, and Dispatch flags every subscription
 * whose descriptors match. Close removes only descriptors that no other subscription still uses.
 * HasChange only looks at the flag and TakeChange or TakeEvents read new events, so a look sees
 * nothing new until one of those runs.
 */
#include "scheduler/triggers/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/stop_request.h"

namespace sched {
namespace {

constexpr std::size_t kEventBufferBytes = 64 * 1024;

// One per open DirectoryWatch: the watch descriptors it listens on, and whether an event matching
// its events arrived since the last take.
struct Subscription {
    std::string directory;
    bool subtree = false;
    std::uint32_t events = 0;
    std::set<int> watches;
    bool changed = false;
};

class SharedInotify {
  public:
    static SharedInotify& Instance() {
        static SharedInotify instance;
        return instance;
    }
    std::mutex lock;
    std::map<std::uint64_t, Subscription> subscriptions;
    std::uint64_t nextId = 1;

    // Created on first use; it stays -1 if inotify_init1 fails, which makes Open fail.
    int Descriptor() {
        if (m_fd < 0) m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return m_fd;
    }
    int ExistingDescriptor() const { return m_fd; }
    // Watches the directory (and those under it); false when the top one
    // cannot be watched.
    bool AddWatches(Subscription& sub) {
        // inotify gives the same descriptor to every watch on one directory, so without
        // IN_MASK_ADD a second subscription's mask would replace the first's. IN_CREATE and
        // IN_MOVED_TO are always requested so that new subdirectories can be watched. Dispatch
        // counts them as a change only if sub.events holds them.
        const std::uint32_t mask = sub.events | IN_ONLYDIR | IN_MASK_ADD | IN_CREATE | IN_MOVED_TO;
        const int top = inotify_add_watch(Descriptor(), sub.directory.c_str(), mask);
        if (top < 0) return false;
        sub.watches.insert(top);
        if (!sub.subtree) return true;
        std::error_code error;
        namespace fs = std::filesystem;
        // Errors end the walk quietly and a subdirectory that cannot be watched is skipped; only
        // the top directory decides success.
        for (fs::recursive_directory_iterator it(sub.directory, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_directory(error) || it->is_symlink(error)) continue;
            const int wd = inotify_add_watch(Descriptor(), it->path().c_str(), mask);
            if (wd >= 0) sub.watches.insert(wd);
        }
        return true;
    }
    void Drain() {
        alignas(inotify_event) std::array<char, kEventBufferBytes> buffer{};
        for (;;) {
            // Reads until the non-blocking descriptor is empty. Each record is
            // sizeof(inotify_event) followed by len name bytes, which is why the offset advances
            // by both.
            const ssize_t got = read(Descriptor(), buffer.data(), buffer.size());
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                Dispatch(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    void Dispatch(const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            // Events were lost: everyone counts as changed, and directories
            // created meanwhile get their watches.
            for (auto& [id, sub] : subscriptions) {
                sub.changed = true;
                AddWatches(sub);
            }
            return;
        }
        for (auto& [id, sub] : subscriptions) {
            if (sub.watches.count(event.wd) == 0) continue;
            if ((event.mask & sub.events) != 0) sub.changed = true;
            // A directory created or moved in under a subtree watch re-walks the whole subtree.
            // Re-adding existing watches is harmless, since the set keeps one copy of each
            // descriptor.
            if (sub.subtree && (event.mask & IN_ISDIR) != 0 &&
                (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0)
                AddWatches(sub);
        }
    }
    int m_fd = -1;
};

}  // namespace

bool DirectoryWatch::Open(const std::string& directory, bool subtree, std::uint32_t events) {
    // Reopening drops the earlier subscription first. Ids start at 1, so an m_id of 0 means not
    // open, which every other method checks.
    Close();
    SharedInotify& shared = SharedInotify::Instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.Descriptor() < 0) return false;
    Subscription sub{directory, subtree, events, {}, false};
    if (!shared.AddWatches(sub)) return false;
    m_id = shared.nextId++;
    shared.subscriptions.emplace(m_id, std::move(sub));
    return true;
}

bool DirectoryWatch::Close() {
    if (m_id == 0) return true;
    SharedInotify& shared = SharedInotify::Instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    auto node = shared.subscriptions.extract(m_id);
    m_id = 0;
    bool closed = true;
    for (const int wd : node.mapped().watches) {
        // Two subscriptions on one directory share its descriptor, so the descriptor is removed
        // only when no other subscription still lists it.
        bool shared_elsewhere = false;
        for (const auto& [id, sub] : shared.subscriptions)
            shared_elsewhere = shared_elsewhere || sub.watches.count(wd) != 0;
        // A watch that was already removed (its directory went) is no error.
        if (!shared_elsewhere && inotify_rm_watch(shared.Descriptor(), wd) != 0 && errno != EINVAL)
            closed = false;
    }
    return closed;
}

bool DirectoryWatch::TakeChange() {
    return ReadChange(true);
}

bool DirectoryWatch::HasChange() {
    return ReadChange(false);
}

bool DirectoryWatch::ReadChange(bool take) {
    if (m_id == 0) return false;
    SharedInotify& shared = SharedInotify::Instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    // Only a take reads the descriptor: a look leaves that to TakeEvents,
    // which the scheduler's loop calls once a pass, so a thousand triggers
    // cost one read, not a thousand.
    if (take) shared.Drain();
    // at() relies on the subscription existing for as long as m_id is non-zero, which Open and
    // Close maintain.
    Subscription& sub = shared.subscriptions.at(m_id);
    const bool changed = sub.changed;
    if (take) sub.changed = false;
    return changed;
}

// Returns -1 until some Open has created the descriptor; it never creates one itself.
int DirectoryWatch::EventDescriptor() {
    SharedInotify& shared = SharedInotify::Instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.ExistingDescriptor();
}

void DirectoryWatch::TakeEvents() {
    SharedInotify& shared = SharedInotify::Instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.ExistingDescriptor() >= 0) shared.Drain();
}

}  // namespace sched
