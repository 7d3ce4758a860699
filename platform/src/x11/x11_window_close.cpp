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
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using x11::Connection;

constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
constexpr std::chrono::milliseconds kPongLook{2};

// Ping answers go to the root window; this connection of its own listens
// there, so that the shared connection's events stay for their owners.
class PongListener {
  public:
    PongListener() {
        std::string reason;
        m_xcb = x11::ConnectWithinLimits(x11::DisplayName(), nullptr, reason);
        if (!m_xcb) return;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        const std::uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_xcb, root, XCB_CW_EVENT_MASK, &listen);
        // The change is in effect once a later request has been answered.
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        m_ready = x11::AwaitReply(m_xcb, xcb_get_input_focus(m_xcb).sequence, &reply, &error) ==
                      x11::WaitEnd::Answered &&
                  reply != nullptr;
        std::free(reply);
        std::free(error);
        reply = nullptr;
        error = nullptr;
        m_ready = m_ready && xcb_poll_for_reply(m_xcb, cookie.sequence, &reply, &error) &&
                  error == nullptr;
        std::free(error);
    }
    ~PongListener() {
        if (m_xcb) xcb_disconnect(m_xcb);
    }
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
    xcb_connection_t* m_xcb = nullptr;
    bool m_ready = false;
    bool m_answered = false;
};

std::uint32_t g_pingToken = 0;

// The program answers a ping sent after the request once it has read the
// request: then it has handled it (or has gone).
void AwaitHandled(std::unique_lock<std::mutex>& lock, Connection& c, HWND window,
                  PongListener& pong) {
    const std::uint32_t token = ++g_pingToken;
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
    std::optional<PongListener> pong;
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
