// Whether a window's program answers: a _NET_WM_PING round trip through the
// program's event loop where the window takes pings, otherwise a round trip
// to the server (which proves only that the window exists).
#include <chrono>
#include <thread>

#include "platform/desktop_facts.h"
#include "platform/stop_request.h"
#include "x11_connection.h"
#include "x11_pong_listener.h"
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// How often the wait looks for the answer; the lock is free in between.
constexpr std::chrono::milliseconds kPongLook{2};

bool TakesPing(x11::Connection& c, HWND window) {
    for (std::uint32_t protocol : x11::Cardinals(c, window, c.Atom().wmProtocols, XCB_ATOM_ATOM))
        if (protocol == c.Atom().netWmPing) return true;
    return false;
}

WindowAnswer AwaitPong(std::unique_lock<std::mutex>& lock, x11::Connection& c, HWND window,
                       x11::PongListener& pong, std::chrono::milliseconds limit) {
    const std::uint32_t token = x11::NextPingToken();
    if (!x11::SendClientMessage(c, window, window, c.Atom().wmProtocols,
                                {c.Atom().netWmPing, token, window}))
        return WindowAnswer::NoWindow;
    const auto deadline = steady_clock::now() + limit;
    while (!StopRequested() && steady_clock::now() < deadline) {
        if (pong.Answered(c.Atom().wmProtocols, c.Atom().netWmPing, token))
            return WindowAnswer::Answered;
        lock.unlock();
        std::this_thread::sleep_for(kPongLook);
        lock.lock();
    }
    return WindowAnswer::Silent;
}

}  // namespace

WindowAnswer PingWindow(HWND window, std::chrono::milliseconds limit) {
    auto lock = x11::Connection::Lock();
    x11::Connection* c = x11::Connection::Get();
    if (!c || window == kNoWindow || !x11::Exists(*c, window)) return WindowAnswer::NoWindow;
    if (TakesPing(*c, window)) {
        x11::PongListener pong;
        if (pong.Ready()) return AwaitPong(lock, *c, window, pong, limit);
    }
    return x11::Exists(*c, window) ? WindowAnswer::Answered : WindowAnswer::NoWindow;
}

}  // namespace platform
