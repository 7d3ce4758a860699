#pragma once
// What the clipboard's reader and holder share: a connection of their own
// (selection events are theirs alone), a window to talk through, the atoms
// of the selection protocol, and a bounded wait for events.
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>

#include "x11_connection.h"

namespace platform::x11 {

struct SelectionAtoms {
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;  // where answers are delivered to us
};

class SelectionConnection {
  public:
    // Connects within the limits and makes an unmapped window that reports
    // its property changes; Ready() false (and Reason()) when that failed.
    SelectionConnection();
    ~SelectionConnection();
    SelectionConnection(const SelectionConnection&) = delete;
    SelectionConnection& operator=(const SelectionConnection&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Reason() const { return m_reason; }
    xcb_connection_t* Xcb() const { return m_xcb; }
    xcb_window_t Window() const { return m_window; }
    const SelectionAtoms& Atom() const { return m_atoms; }

    // The next event that `wanted` accepts (others are dropped), or null when
    // none came before the deadline, a stop request or the connection's end.
    // The caller frees it.
    xcb_generic_event_t* AwaitEvent(const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                    std::chrono::steady_clock::time_point deadline);
    // A reply within kServerAnswerLimit; null otherwise.
    void* AwaitSequence(unsigned int sequence);
    // A server timestamp, for taking the selection (ICCCM asks for one).
    xcb_timestamp_t ServerTime();

  private:
    bool Fail(const std::string& reason);

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    SelectionAtoms m_atoms;
    bool m_ready = false;
    std::string m_reason;
};

template <class R>
Reply<R> TakeReply(SelectionConnection& c, unsigned int sequence) {
    return Reply<R>(static_cast<R*>(c.AwaitSequence(sequence)));
}

inline std::uint8_t EventType(const xcb_generic_event_t* event) {
    return event->response_type & 0x7F;
}

}  // namespace platform::x11
