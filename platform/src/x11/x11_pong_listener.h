#pragma once
// Listening for a program's answer to _NET_WM_PING.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "x11_connection.h"

namespace platform::x11 {

// A token no earlier ping of this process carried.
inline std::uint32_t NextPingToken() {
    static std::atomic<std::uint32_t> token{0};
    return ++token;
}

// Ping answers go to the root window; this connection of its own listens
// there, so that the shared connection's events stay for their owners.
class PongListener {
  public:
    PongListener() {
        std::string reason;
        m_xcb = ConnectWithinLimits(DisplayName(), nullptr, reason);
        if (!m_xcb) return;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        const std::uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_xcb, root, XCB_CW_EVENT_MASK, &listen);
        // The change is in effect once a later request has been answered.
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        m_ready = AwaitReply(m_xcb, xcb_get_input_focus(m_xcb).sequence, &reply, &error) ==
                      WaitEnd::Answered &&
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

}  // namespace platform::x11
