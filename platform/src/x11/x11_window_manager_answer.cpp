// Whether the window manager answers: _NET_REQUEST_FRAME_EXTENTS for a window
// of our own that is never shown, which an EWMH window manager answers by
// setting _NET_FRAME_EXTENTS on it.
#include <chrono>
#include <thread>

#include "platform/display.h"
#include "platform/stop_request.h"
#include "x11_connection.h"
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// How often the request is sent again while there is no answer.
constexpr std::chrono::milliseconds kAskAgain{50};
// Left, right, top and bottom.
constexpr std::size_t kFrameExtents = 4;

xcb_window_t CreateUnseenWindow(x11::Connection& c) {
    const xcb_window_t window = xcb_generate_id(c.Xcb());
    if (!c.Check(xcb_create_window_checked(c.Xcb(), 0, window, c.Root(), 0, 0, 1, 1, 0,
                                           XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                                           nullptr)))
        return XCB_WINDOW_NONE;
    return window;
}

bool HasFrameExtents(x11::Connection& c, xcb_window_t window) {
    return x11::Cardinals(c, window, c.Atom().netFrameExtents, XCB_ATOM_CARDINAL).size() ==
           kFrameExtents;
}

}  // namespace

bool WindowManagerAnswers(std::chrono::milliseconds limit) {
    auto lock = x11::Connection::Lock();
    x11::Connection* c = x11::Connection::Get();
    if (!c || !x11::WindowManagerRunning(*c)) return false;
    const xcb_window_t window = CreateUnseenWindow(*c);
    if (window == XCB_WINDOW_NONE) return false;
    const auto deadline = steady_clock::now() + limit;
    bool answered = false;
    while (c->Healthy() && !StopRequested()) {
        if (!x11::SendClientMessage(*c, window, c->Root(), c->Atom().netRequestFrameExtents, {}))
            break;
        lock.unlock();
        std::this_thread::sleep_for(kAskAgain);
        lock.lock();
        if ((answered = HasFrameExtents(*c, window)) || steady_clock::now() >= deadline) break;
    }
    xcb_destroy_window(c->Xcb(), window);
    c->Sync();
    return answered;
}

}  // namespace platform
