// Window control through the window manager's protocols (ICCCM and EWMH):
// close, iconify, maximise, restore, move and size; frame extents, the
// owner's process id, the pointer position and the wheel.
//
// A window can vanish between any two requests: every request aimed at one
// is checked and its error taken here, so it only makes the call answer
// false.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/window_control.h"
#include "x11_connection.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
constexpr std::uint32_t kNorthWestGravity = 1;
constexpr int kMaxWheelNotches = 1000;

struct ControlAtoms {
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    xcb_atom_t netCloseWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t maximizedVert = XCB_ATOM_NONE;
    xcb_atom_t maximizedHorz = XCB_ATOM_NONE;
    xcb_atom_t changeState = XCB_ATOM_NONE;
    xcb_atom_t netMoveResize = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
};

const ControlAtoms& AtomsOf(const Connection& c) {
    static xcb_connection_t* owner = nullptr;
    static ControlAtoms atoms;
    if (owner == c.Xcb()) return atoms;
    const char* const names[] = {"WM_DELETE_WINDOW",
                                 "_NET_CLOSE_WINDOW",
                                 "_NET_WM_STATE",
                                 "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "WM_CHANGE_STATE",
                                 "_NET_MOVERESIZE_WINDOW",
                                 "_NET_FRAME_EXTENTS",
                                 "_NET_WM_PID"};
    xcb_atom_t* slots[] = {&atoms.deleteWindow,  &atoms.netCloseWindow, &atoms.netWmState,
                           &atoms.maximizedVert, &atoms.maximizedHorz,  &atoms.changeState,
                           &atoms.netMoveResize, &atoms.frameExtents,   &atoms.netWmPid};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(
            c.Xcb(), 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c.Xcb(), cookies[i], nullptr));
        *slots[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    owner = c.Xcb();
    return atoms;
}

// The 32-bit items of a property; empty when the window or property is missing.
std::vector<std::uint32_t> Cardinals(const Connection& c, HWND window, xcb_atom_t property,
                                     xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c.Xcb(), xcb_get_property(c.Xcb(), 0, window, property, type, 0, 64), &error));
    std::free(error);
    if (!reply || reply->format != 32) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

bool Exists(const Connection& c, HWND window) {
    if (window == kNoWindow) return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        c.Xcb(), xcb_get_window_attributes(c.Xcb(), window), &error));
    std::free(error);
    return reply != nullptr;
}

bool WindowManagerRunning(const Connection& c) {
    return !Cardinals(c, c.Root(), c.Atom().netSupportingWmCheck, XCB_ATOM_WINDOW).empty();
}

// A request whose error (the window has gone) is taken here.
bool Checked(const Connection& c, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c.Xcb(), cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

bool SendClientMessage(const Connection& c, HWND window, xcb_window_t destination, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::size_t i = 0;
    for (std::uint32_t value : data) event.data.data32[i++] = value;
    const std::uint32_t mask = destination == c.Root() ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                                             XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
                                                       : XCB_EVENT_MASK_NO_EVENT;
    return Checked(c, xcb_send_event_checked(c.Xcb(), 0, destination, mask,
                                             reinterpret_cast<const char*>(&event)));
}

bool Iconic(const Connection& c, HWND window) {
    const std::vector<std::uint32_t> state =
        Cardinals(c, window, c.Atom().wmState, c.Atom().wmState);
    return !state.empty() && state[0] == kIconicState;
}

bool Maximized(const Connection& c, HWND window) {
    const ControlAtoms& a = AtomsOf(c);
    bool vert = false, horz = false;
    for (std::uint32_t atom : Cardinals(c, window, a.netWmState, XCB_ATOM_ATOM)) {
        vert = vert || atom == a.maximizedVert;
        horz = horz || atom == a.maximizedHorz;
    }
    return vert && horz;
}

// Shown or minimised, as opposed to withdrawn (never mapped, or hidden).
bool Visible(const Connection& c, HWND window) {
    const std::vector<std::uint32_t> state =
        Cardinals(c, window, c.Atom().wmState, c.Atom().wmState);
    if (!state.empty()) return state[0] == kNormalState || state[0] == kIconicState;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        c.Xcb(), xcb_get_window_attributes(c.Xcb(), window), nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::optional<RECT> OuterRect(const Connection& c, HWND window) {
    auto geometryCookie = xcb_get_geometry(c.Xcb(), window);
    auto originCookie = xcb_translate_coordinates(c.Xcb(), window, c.Root(), 0, 0);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c.Xcb(), geometryCookie, &error));
    std::free(error);
    error = nullptr;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c.Xcb(), originCookie, &error));
    std::free(error);
    if (!geometry || !origin) return std::nullopt;
    std::vector<std::uint32_t> frame =
        Cardinals(c, window, AtomsOf(c).frameExtents, XCB_ATOM_CARDINAL);
    frame.resize(4, 0);  // left, right, top, bottom
    RECT r;
    r.left = origin->dst_x - static_cast<std::int32_t>(frame[0]);
    r.top = origin->dst_y - static_cast<std::int32_t>(frame[2]);
    r.right = origin->dst_x + geometry->width + static_cast<std::int32_t>(frame[1]);
    r.bottom = origin->dst_y + geometry->height + static_cast<std::int32_t>(frame[3]);
    return r;
}

// The window manager acts asynchronously: waits until `done` holds, the
// window has gone or a generous limit has passed, without holding the lock
// between looks.
void AwaitChange(std::unique_lock<std::mutex>& lock, Connection& c, HWND window,
                 const std::function<bool()>& done) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    while (!done() && Exists(c, window) && c.Healthy() && steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(milliseconds(2));
        lock.lock();
    }
}

// Ping answers go to the root window; this connection of its own listens
// there, so that the shared connection's events stay for their owners.
class PongListener {
  public:
    PongListener() : m_xcb(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_xcb)) return;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        const std::uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        m_ready =
            Checked(xcb_change_window_attributes_checked(m_xcb, root, XCB_CW_EVENT_MASK, &listen));
    }
    ~PongListener() { xcb_disconnect(m_xcb); }
    PongListener(const PongListener&) = delete;
    PongListener& operator=(const PongListener&) = delete;

    bool Ready() const { return m_ready; }

    // True once the answer with this token has come.
    bool Answered(xcb_atom_t protocols, xcb_atom_t ping, std::uint32_t token) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                m_answered =
                    m_answered || (answer->type == protocols && answer->data.data32[0] == ping &&
                                   answer->data.data32[1] == token);
            }
            std::free(event);
        }
        return m_answered || xcb_connection_has_error(m_xcb);
    }

  private:
    bool Checked(xcb_void_cookie_t cookie) {
        xcb_generic_error_t* error = xcb_request_check(m_xcb, cookie);
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    }

    xcb_connection_t* m_xcb;
    bool m_ready = false;
    bool m_answered = false;
};

std::uint32_t g_pingToken = 0;

}  // namespace

bool WindowExists(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c && Exists(*c, window);
}

bool RequestWindowClose(HWND window, bool wait) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !Exists(*c, window)) return false;
    const ControlAtoms& a = AtomsOf(*c);
    bool speaksDelete = false, speaksPing = false;
    for (std::uint32_t protocol : Cardinals(*c, window, c->Atom().wmProtocols, XCB_ATOM_ATOM)) {
        speaksDelete = speaksDelete || protocol == a.deleteWindow;
        speaksPing = speaksPing || protocol == c->Atom().netWmPing;
    }
    if (!speaksDelete) {
        if (WindowManagerRunning(*c))
            return SendClientMessage(*c, window, c->Root(), a.netCloseWindow,
                                     {XCB_CURRENT_TIME, kSourcePager});
        return Checked(*c,
                       xcb_kill_client_checked(c->Xcb(), window));  // what a window manager does
    }
    std::optional<PongListener> pong;
    if (wait && speaksPing) pong.emplace();
    if (!SendClientMessage(*c, window, window, c->Atom().wmProtocols,
                           {a.deleteWindow, XCB_CURRENT_TIME}))
        return false;
    if (!wait) return true;
    if (!pong || !pong->Ready()) {
        c->Sync();
        return true;
    }
    // The program answers a ping sent after the request once it has read the
    // request: then it has handled it (or has gone).
    const std::uint32_t token = ++g_pingToken;
    SendClientMessage(*c, window, window, c->Atom().wmProtocols,
                      {c->Atom().netWmPing, token, window});
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    while (!pong->Answered(c->Atom().wmProtocols, c->Atom().netWmPing, token) &&
           Exists(*c, window) && steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(milliseconds(2));
        lock.lock();
    }
    return true;
}

std::optional<bool> ShowWindow(HWND window, ShowCommand command) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !Exists(*c, window)) return std::nullopt;
    const ControlAtoms& a = AtomsOf(*c);
    const bool wasVisible = Visible(*c, window);
    const bool minimize = command == ShowCommand::Minimize;
    bool sent = false;
    if (!WindowManagerRunning(*c)) {
        // Nobody to iconify or maximise: hide or show the window itself.
        sent = Checked(*c, minimize ? xcb_unmap_window_checked(c->Xcb(), window)
                                    : xcb_map_window_checked(c->Xcb(), window));
    } else if (minimize) {
        // Only a shown window can be iconified; a withdrawn one stays as it is.
        sent =
            !wasVisible || SendClientMessage(*c, window, c->Root(), a.changeState, {kIconicState});
        if (wasVisible) AwaitChange(lock, *c, window, [&] { return Iconic(*c, window); });
    } else {
        const bool maximize = command == ShowCommand::Maximize;
        if (!wasVisible) {
            // A withdrawn window states its wishes in its own property, then is mapped.
            const xcb_atom_t state[] = {a.maximizedVert, a.maximizedHorz};
            xcb_change_property(c->Xcb(), XCB_PROP_MODE_REPLACE, window, a.netWmState,
                                XCB_ATOM_ATOM, 32, maximize ? 2 : 0, state);
            sent = Checked(*c, xcb_map_window_checked(c->Xcb(), window));
        } else {
            // Mapping an iconic window is the ICCCM way of restoring it.
            sent = !Iconic(*c, window) || Checked(*c, xcb_map_window_checked(c->Xcb(), window));
            const std::uint32_t action = maximize ? 1 : 0;  // add : remove
            sent =
                sent && SendClientMessage(*c, window, c->Root(), a.netWmState,
                                          {action, a.maximizedVert, a.maximizedHorz, kSourcePager});
        }
        AwaitChange(lock, *c, window, [&] {
            return Visible(*c, window) && !Iconic(*c, window) && Maximized(*c, window) == maximize;
        });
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

std::optional<RECT> GetWindowRect(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return std::nullopt;
    return OuterRect(*c, window);
}

bool SetWindowRect(HWND window, const RECT& outer) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return false;
    const std::optional<RECT> now = OuterRect(*c, window);
    const std::vector<std::uint32_t> client = [&] {
        std::vector<std::uint32_t> f =
            Cardinals(*c, window, AtomsOf(*c).frameExtents, XCB_ATOM_CARDINAL);
        f.resize(4, 0);
        return f;
    }();
    if (!now) return false;
    const auto frameWidth = static_cast<std::int32_t>(client[0] + client[1]);
    const auto frameHeight = static_cast<std::int32_t>(client[2] + client[3]);
    const std::uint32_t width =
        static_cast<std::uint32_t>(std::max(1, outer.right - outer.left - frameWidth));
    const std::uint32_t height =
        static_cast<std::uint32_t>(std::max(1, outer.bottom - outer.top - frameHeight));
    bool sent = false;
    if (WindowManagerRunning(*c)) {
        // North-west gravity: (x, y) is where the frame's corner goes.
        const std::uint32_t flags = kNorthWestGravity | (0xFu << 8) | (kSourcePager << 12);
        sent = SendClientMessage(*c, window, c->Root(), AtomsOf(*c).netMoveResize,
                                 {flags, static_cast<std::uint32_t>(outer.left),
                                  static_cast<std::uint32_t>(outer.top), width, height});
    } else {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(outer.left),
                                        static_cast<std::uint32_t>(outer.top), width, height};
        sent = Checked(
            *c, xcb_configure_window_checked(c->Xcb(), window,
                                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                             values));
    }
    if (!sent) return false;
    AwaitChange(lock, *c, window, [&] {
        const std::optional<RECT> r = OuterRect(*c, window);
        return r && *r == outer;
    });
    return true;
}

std::optional<POINT> ScreenSize() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return std::nullopt;
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c->Xcb(), xcb_get_geometry(c->Xcb(), c->Root()), nullptr));
    if (!root) return std::nullopt;
    return POINT{root->width, root->height};
}

unsigned long WindowProcessId(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return 0;
    const std::vector<std::uint32_t> pid =
        Cardinals(*c, window, AtomsOf(*c).netWmPid, XCB_ATOM_CARDINAL);
    return pid.empty() ? 0 : pid[0];
}

std::optional<POINT> PointerPosition() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c->Xcb(), xcb_query_pointer(c->Xcb(), c->Root()), nullptr));
    if (!reply) return std::nullopt;
    return POINT{reply->root_x, reply->root_y};
}

bool TurnWheel(int clicks) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !c->HasXTest()) return false;
    // Buttons 4 and 5 are the wheel's two directions.
    // A turn is bounded, so that a huge count cannot hold the macro for hours.
    const std::uint8_t button = clicks > 0 ? 4 : 5;
    const long long magnitude = clicks > 0 ? clicks : -static_cast<long long>(clicks);
    const int notches = static_cast<int>(std::min<long long>(magnitude, kMaxWheelNotches));
    for (int i = 0; i < notches; ++i) {
        xcb_test_fake_input(c->Xcb(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, c->Root(), 0, 0,
                            0);
        xcb_test_fake_input(c->Xcb(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, c->Root(), 0, 0,
                            0);
    }
    xcb_flush(c->Xcb());
    return true;
}

}  // namespace platform
