// Waits on the X server that end: a reply that does not come within the
// limit, or a stop request, gives up the wait instead of blocking for good
// (xcb_*_reply would).
#include <poll.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/stop_request.h"
#include "x11_connection.h"

namespace platform::x11 {
namespace {

using std::chrono::steady_clock;

// How often a wait looks at the stop request.
constexpr std::chrono::milliseconds kStopCheckInterval{50};

}  // namespace

WaitEnd AwaitReadable(int fd, steady_clock::time_point deadline) {
    for (;;) {
        if (StopRequested()) return WaitEnd::Stopped;
        const auto now = steady_clock::now();
        if (now >= deadline) return WaitEnd::TimedOut;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd socket{fd, POLLIN, 0};
        const int ready =
            ::poll(&socket, 1, static_cast<int>(std::min(left, kStopCheckInterval).count() + 1));
        if (ready > 0) return (socket.revents & POLLIN) ? WaitEnd::Answered : WaitEnd::Broken;
        if (ready < 0 && errno != EINTR) return WaitEnd::Broken;
    }
}

WaitEnd AwaitReply(xcb_connection_t* xcb, unsigned int sequence, void** reply,
                   xcb_generic_error_t** error) {
    *reply = nullptr;
    *error = nullptr;
    if (xcb_flush(xcb) <= 0) return WaitEnd::Broken;
    const auto deadline = steady_clock::now() + kServerAnswerLimit;
    for (;;) {
        if (xcb_poll_for_reply(xcb, sequence, reply, error)) return WaitEnd::Answered;
        if (xcb_connection_has_error(xcb)) return WaitEnd::Broken;
        const WaitEnd end = AwaitReadable(xcb_get_file_descriptor(xcb), deadline);
        if (end == WaitEnd::Answered) continue;
        // A reply that comes later is dropped instead of kept for nobody.
        xcb_discard_reply(xcb, sequence);
        return end;
    }
}

}  // namespace platform::x11
