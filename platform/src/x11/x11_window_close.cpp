// Closing a window the way its program expects: WM_DELETE_WINDOW when it
// speaks that protocol (then, with `wait`, a ping tells when it has read the
// request), the window manager's _NET_CLOSE_WINDOW otherwise.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/stop_request.h"
#include "platform/window_control.h"
#include "x11_connection.h"
#include "x11_pong_listener.h"
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using x11::Connection;

constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
constexpr std::chrono::milliseconds kPongLook{2};

// The program answers a ping sent after the request once it has read the
// request: then it has handled it (or has gone).
void AwaitHandled(std::unique_lock<std::mutex>& lock, Connection& c, HWND window,
                  x11::PongListener& pong) {
    const std::uint32_t token = x11::NextPingToken();
    x11::SendClientMessage(c, window, window, c.Atom().wmProtocols,
                           {c.Atom().netWmPing, token, window});
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + x11::kWindowManagerLimit;
    while (!pong.Answered(c.Atom().wmProtocols, c.Atom().netWmPing, token) &&
           x11::Exists(c, window) && c.Healthy() && !StopRequested() &&
           steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(kPongLook);
        lock.lock();
    }
}

}  // namespace

bool RequestWindowClose(HWND window, bool wait) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !x11::Exists(*c, window)) return false;
    const x11::Atoms& a = c->Atom();
    bool speaksDelete = false, speaksPing = false;
    for (std::uint32_t protocol : x11::Cardinals(*c, window, a.wmProtocols, XCB_ATOM_ATOM)) {
        speaksDelete = speaksDelete || protocol == a.wmDeleteWindow;
        speaksPing = speaksPing || protocol == a.netWmPing;
    }
    if (!speaksDelete) {
        if (x11::WindowManagerRunning(*c))
            return x11::SendClientMessage(*c, window, c->Root(), a.netCloseWindow,
                                          {XCB_CURRENT_TIME, kSourcePager});
        return c->Check(xcb_kill_client_checked(c->Xcb(), window));  // what a window manager does
    }
    std::optional<x11::PongListener> pong;
    if (wait && speaksPing) pong.emplace();
    if (!x11::SendClientMessage(*c, window, window, a.wmProtocols,
                                {a.wmDeleteWindow, XCB_CURRENT_TIME}))
        return false;
    if (!wait) return true;
    if (!pong || !pong->Ready()) {
        c->Sync();
        return true;
    }
    AwaitHandled(lock, *c, window, *pong);
    return true;
}

}  // namespace platform
