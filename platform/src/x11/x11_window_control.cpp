// Window control through the window manager's protocols (ICCCM and EWMH):
// iconify, maximise and restore; the owner's process id, the pointer
// position and the wheel. Closing is in x11_window_close.cpp, position and
// size in x11_window_geometry.cpp.
//
// A window can vanish between any two requests: every request aimed at one
// is checked and its error taken here, so it only makes the call answer
// false.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>

#include "platform/window_control.h"
#include "x11_connection.h"
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kStateRemove = 0;
constexpr int kMaxWheelNotches = 1000;
constexpr std::uint8_t kWheelAway = 4;
constexpr std::uint8_t kWheelToward = 5;

bool Iconic(Connection& c, HWND window) {
    const std::vector<std::uint32_t> state =
        x11::Cardinals(c, window, c.Atom().wmState, c.Atom().wmState);
    return !state.empty() && state[0] == kIconicState;
}

bool Maximized(Connection& c, HWND window) {
    const x11::Atoms& a = c.Atom();
    bool vert = false, horz = false;
    for (std::uint32_t atom : x11::Cardinals(c, window, a.netWmState, XCB_ATOM_ATOM)) {
        vert = vert || atom == a.netWmStateMaximizedVert;
        horz = horz || atom == a.netWmStateMaximizedHorz;
    }
    return vert && horz;
}

// Shown or minimised, as opposed to withdrawn (never mapped, or hidden).
bool Visible(Connection& c, HWND window) {
    const std::vector<std::uint32_t> state =
        x11::Cardinals(c, window, c.Atom().wmState, c.Atom().wmState);
    if (!state.empty()) return state[0] == kNormalState || state[0] == kIconicState;
    Reply<xcb_get_window_attributes_reply_t> attributes =
        c.Await(xcb_get_window_attributes_reply, xcb_get_window_attributes(c.Xcb(), window));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Shows, maximises or restores through the window manager.
bool ShowManaged(std::unique_lock<std::mutex>& lock, Connection& c, HWND window, bool maximize,
                 bool wasVisible) {
    const x11::Atoms& a = c.Atom();
    bool sent = false;
    if (!wasVisible) {
        // A withdrawn window states its wishes in its own property, then is mapped.
        const xcb_atom_t state[] = {a.netWmStateMaximizedVert, a.netWmStateMaximizedHorz};
        xcb_change_property(c.Xcb(), XCB_PROP_MODE_REPLACE, window, a.netWmState, XCB_ATOM_ATOM, 32,
                            maximize ? 2 : 0, state);
        sent = c.Check(xcb_map_window_checked(c.Xcb(), window));
    } else {
        // Mapping an iconic window is the ICCCM way of restoring it.
        sent = !Iconic(c, window) || c.Check(xcb_map_window_checked(c.Xcb(), window));
        sent = sent && x11::SendClientMessage(
                           c, window, c.Root(), a.netWmState,
                           {maximize ? kStateAdd : kStateRemove, a.netWmStateMaximizedVert,
                            a.netWmStateMaximizedHorz, kSourcePager});
    }
    x11::AwaitChange(lock, c, window, [&] {
        return Visible(c, window) && !Iconic(c, window) && Maximized(c, window) == maximize;
    });
    return sent;
}

// Withdraws the window: unmapped, and the window manager told so by the
// synthetic UnmapNotify that ICCCM asks for.
bool Withdraw(std::unique_lock<std::mutex>& lock, Connection& c, HWND window) {
    const bool sent = c.Check(xcb_unmap_window_checked(c.Xcb(), window));
    xcb_unmap_notify_event_t notify{};
    notify.response_type = XCB_UNMAP_NOTIFY;
    notify.event = c.Root();
    notify.window = window;
    xcb_send_event(c.Xcb(), 0, c.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notify));
    x11::AwaitChange(lock, c, window, [&] { return !Visible(c, window); });
    return sent;
}

}  // namespace

bool WindowExists(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && x11::Exists(*c, window);
}

std::optional<bool> ShowWindow(HWND window, ShowCommand command) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !x11::Exists(*c, window)) return std::nullopt;
    const bool wasVisible = Visible(*c, window);
    const bool minimize = command == ShowCommand::Minimize;
    bool sent = false;
    if (command == ShowCommand::Hide) {
        sent = Withdraw(lock, *c, window);
    } else if (!x11::WindowManagerRunning(*c)) {
        // Nobody to iconify or maximise: hide or show the window itself.
        sent = c->Check(minimize ? xcb_unmap_window_checked(c->Xcb(), window)
                                 : xcb_map_window_checked(c->Xcb(), window));
    } else if (minimize) {
        // Only a shown window can be iconified; a withdrawn one stays as it is.
        sent = !wasVisible || x11::SendClientMessage(*c, window, c->Root(), c->Atom().wmChangeState,
                                                     {kIconicState});
        if (wasVisible) x11::AwaitChange(lock, *c, window, [&] { return Iconic(*c, window); });
    } else {
        sent = ShowManaged(lock, *c, window, command == ShowCommand::Maximize, wasVisible);
    }
    if (!sent) return std::nullopt;
    return wasVisible;
}

bool IsWindowMinimized(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && Iconic(*c, window);
}

bool IsWindowMaximized(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && Maximized(*c, window);
}

unsigned long WindowProcessId(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return 0;
    const std::vector<std::uint32_t> pid =
        x11::Cardinals(*c, window, c->Atom().netWmPid, XCB_ATOM_CARDINAL);
    return pid.empty() ? 0 : pid[0];
}

std::optional<POINT> PointerPosition() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply =
        c->Await(xcb_query_pointer_reply, xcb_query_pointer(c->Xcb(), c->Root()));
    if (!reply) return std::nullopt;
    return POINT{reply->root_x, reply->root_y};
}

bool TurnWheel(int clicks) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !c->HasXTest()) return false;
    // A turn is bounded, so that a huge count cannot hold the macro for hours.
    const std::uint8_t button = clicks > 0 ? kWheelAway : kWheelToward;
    const long long magnitude = clicks > 0 ? clicks : -static_cast<long long>(clicks);
    const int notches = static_cast<int>(std::min<long long>(magnitude, kMaxWheelNotches));
    for (int i = 0; i < notches; ++i) {
        xcb_test_fake_input(c->Xcb(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, c->Root(), 0, 0,
                            0);
        xcb_test_fake_input(c->Xcb(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, c->Root(), 0, 0,
                            0);
    }
    // Delivered before the call returns, even when the process ends next.
    return c->Sync();
}

}  // namespace platform
