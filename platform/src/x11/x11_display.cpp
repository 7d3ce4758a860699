// The display itself, the active window and activation through the window
// manager.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/stop_request.h"
#include "x11_connection.h"
#include "x11_properties.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

// How long the window manager may take to hand a window the focus.
constexpr std::chrono::milliseconds kActivationLimit{2000};
constexpr std::chrono::milliseconds kActivationPoll{1};
constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
// WM_HINTS: flags, then the input field.
constexpr std::uint32_t kInputHintFlag = 1;
constexpr std::size_t kHintsFlags = 0;
constexpr std::size_t kHintsInput = 1;

HWND ActiveWindowLocked(Connection& c) {
    std::vector<std::uint32_t> active =
        x11::Cardinals(c, c.Root(), c.Atom().netActiveWindow, XCB_ATOM_WINDOW);
    return active.empty() ? kNoWindow : active[0];
}

// ICCCM: a window takes the focus unless its hints say "no input" and it
// does not ask for WM_TAKE_FOCUS either.
bool TakesFocus(Connection& c, HWND window) {
    const std::vector<std::uint32_t> hints =
        x11::Cardinals(c, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    if (hints.size() <= kHintsInput || (hints[kHintsFlags] & kInputHintFlag) == 0 ||
        hints[kHintsInput] != 0)
        return true;
    for (std::uint32_t protocol : x11::Cardinals(c, window, c.Atom().wmProtocols, XCB_ATOM_ATOM))
        if (protocol == c.Atom().wmTakeFocus) return true;
    return false;
}

void RequestActivation(Connection& c, HWND window, bool managed) {
    if (managed) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = c.Atom().netActiveWindow;
        event.data.data32[0] = kSourcePager;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c.Xcb(), 0, c.Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c.Xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c.Xcb(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c.Xcb());
}

// With a window manager, active means announced as active and holding the
// input focus (the manager sets the two at different moments).
bool IsFocused(Connection& c, HWND window, bool managed) {
    if (managed && ActiveWindowLocked(c) != window) return false;
    Reply<xcb_get_input_focus_reply_t> focus =
        c.Await(xcb_get_input_focus_reply, xcb_get_input_focus(c.Xcb()));
    return focus && focus->focus == window;
}

std::string Hex(HWND window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(window));
    return text;
}

}  // namespace

bool DisplayNamed() {
    return !x11::DisplayName().empty();
}

bool DisplayAvailable() {
    auto lock = Connection::Lock();
    return Connection::Get() != nullptr;
}

bool WindowManagerRunning() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && x11::WindowManagerRunning(*c);
}

HWND ActiveWindow() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c ? ActiveWindowLocked(*c) : kNoWindow;
}

bool WindowTakesFocus(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && window != kNoWindow && TakesFocus(*c, window);
}

bool ActivateWindow(HWND window) {
    using std::chrono::steady_clock;
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> exists = c->Await(
        xcb_get_window_attributes_reply, xcb_get_window_attributes(c->Xcb(), window), &error);
    std::free(error);
    if (!exists) return false;
    const bool managed = x11::WindowManagerRunning(*c);
    const bool takesFocus = TakesFocus(*c, window);
    RequestActivation(*c, window, managed);
    if (!takesFocus) {
        // Raised, but keys would still go to the window that has the focus.
        c->Sync();
        ReportProblem("Window " + Hex(window) +
                      " does not take the keyboard focus (WM_HINTS input is False): "
                      "it was raised but not activated");
        return false;
    }
    // The window manager acts asynchronously; keys sent before it has moved
    // the focus would go to the previous window.
    const auto deadline = steady_clock::now() + kActivationLimit;
    while (!IsFocused(*c, window, managed)) {
        if (steady_clock::now() > deadline || !c->Healthy() || StopRequested()) return false;
        lock.unlock();
        std::this_thread::sleep_for(kActivationPoll);
        lock.lock();
    }
    return true;
}

}  // namespace platform
