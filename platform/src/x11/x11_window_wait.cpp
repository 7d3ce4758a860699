/*
 * Checks that a window still exists, polls until a window manager has carried out a request, and
 * sends 32-bit client messages. Exists and SendClientMessage take any request error themselves, so
 * a vanished window only yields false. AwaitChange releases the caller's lock during each 2 ms
 * sleep, so `done` must read the state afresh each time.
 */
#include "x11_window_wait.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/stop_request.h"

namespace platform::x11 {
namespace {

constexpr std::chrono::milliseconds kLookInterval{2};

}  // namespace

bool Exists(Connection& c, HWND window) {
    if (window == kNoWindow) return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply = c.Await(
        xcb_get_window_attributes_reply, xcb_get_window_attributes(c.Xcb(), window), &error);
    // The error is dropped: only whether a reply came matters.
    std::free(error);
    return reply != nullptr;
}

bool AwaitChange(std::unique_lock<std::mutex>& lock, Connection& c, HWND window,
                 const std::function<bool()>& done) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + kWindowManagerLimit;
    for (;;) {
        // Tested before the exit checks, so a change already made counts even at the deadline.
        if (done()) return true;
        if (!Exists(c, window) || !c.Healthy() || StopRequested() ||
            steady_clock::now() >= deadline)
            return false;
        lock.unlock();
        std::this_thread::sleep_for(kLookInterval);
        lock.lock();
    }
}

bool SendClientMessage(Connection& c, HWND window, xcb_window_t destination, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::size_t i = 0;
    // data32 has five slots, so `data` must hold at most five values; unused slots stay zero.
    for (std::uint32_t value : data) event.data.data32[i++] = value;
    // Messages to the root reach the window manager, which listens with substructure redirect;
    // with no mask, the event goes only to the window's creator.
    const std::uint32_t mask = destination == c.Root() ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                                             XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
                                                       : XCB_EVENT_MASK_NO_EVENT;
    return c.Check(xcb_send_event_checked(c.Xcb(), 0, destination, mask,
                                          reinterpret_cast<const char*>(&event)));
}

}  // namespace platform::x11
