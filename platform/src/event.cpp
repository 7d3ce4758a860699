/*
 * A manual-reset event built on a non-blocking eventfd: it is set while the counter is above zero,
 * which makes the descriptor readable. Set adds one only when not already set, Reset reads the
 * counter back to zero, and Wait polls for readability.
 */
#include "platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Event::Event() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Event::~Event() {
    if (m_fd >= 0) ::close(m_fd);
}

// The counter is never read down while set, so the descriptor stays readable.
void Event::Set() {
    if (IsSet()) return;
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Event::Reset() {
    std::uint64_t count = 0;
    // With the counter at zero the non-blocking read fails with EAGAIN, so resetting an event that
    // is not set returns at once.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool Event::IsSet() const {
    return Wait(0);
}

// A timeout of 0 only looks without waiting. A poll error other than EINTR counts as not set.
bool Event::Wait(int timeoutMs) const {
    pollfd poller{m_fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&poller, 1, timeoutMs);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return false;
    }
}

}  // namespace platform
